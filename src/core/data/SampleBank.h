#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Bytes.h"

namespace zidezo {

// Speech of a text as 16-bit mono samples; false (or no samples) when no speech engine runs.
using SpeechSynthesiser = std::function<bool(const std::string& text, std::vector<std::int16_t>& samples, int& sample_rate)>;

// Fills a new exercise database with the sample bank of a folder (data/exercises, data/grammar):
// the subject tree, questions, ready papers of the template learner, and the listening audio of
// Speech.tsv when the folder has one. Question texts and explanations are enciphered with key;
// listening audio is spoken by synthesise and stored as wave files. Runs in one transaction;
// false with error naming the file and line.
bool InstallSampleBank(const std::filesystem::path& bank_file, const std::filesystem::path& folder, const std::string& key,
                       const SpeechSynthesiser& synthesise, std::string& error);

// A new GUID in its registry form ("{8-4-4-4-12}", uppercase digits).
std::string NewGuidText();
// The hash code of a new paper or answer sheet: the MD5 of a new GUID's text, 32 uppercase digits.
std::string NewHashCode();

// A RIFF wave file (16-bit mono PCM) of the samples, written by libsndfile; empty on failure.
Bytes WaveFileBytes(const std::vector<std::int16_t>& samples, int sample_rate);

}  // namespace zidezo
