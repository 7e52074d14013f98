#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zidezo {

class TAdoChannel;

// One topic of the shipped manual as its index names it (data/help/index.tsv): the chapter (0 to 5),
// the order inside the chapter, the help code (32 hexadecimal digits), the title and the HTML file.
struct TManualEntry {
  int chapter = 0;
  int sequence = 0;
  std::string code;
  std::string title;
  std::filesystem::path file;
  int line = 0;  // of the index, for messages
};

// The folder of the manual inside the reference content.
std::filesystem::path ManualFolder(const std::filesystem::path& data_dir);

// The index of the manual; throws std::runtime_error naming the file and line of a bad entry
// (a chapter outside 0 to 5, a code that is not 32 hexadecimal digits, a code used twice, a missing file).
std::vector<TManualEntry> ReadManualIndex(const std::filesystem::path& data_dir);

// The HTML of a topic, with every `<!--#include "name"-->` replaced by that file of the manual's
// folder (shared tables of keys). Throws std::runtime_error naming the file.
std::string ReadManualDocument(const TManualEntry& entry);

// Stores every topic of the manual whose help code the Help table lacks, enciphered under the key
// and packed, in the caller's transaction. False with error naming the topic or statement.
bool AddManualTopics(TAdoChannel& channel, const std::filesystem::path& data_dir, std::string_view key,
                     std::string& error, int* added = nullptr);

// An installation made before the manual was shipped: adds the topics, the shortcut tips and the
// template's press counts it lacks, all in one transaction, touching no other row. Nothing is
// written when nothing lacks. False with error (and nothing changed) on failure.
bool CompleteHelpContent(TAdoChannel& channel, const std::filesystem::path& data_dir, std::string_view key,
                         std::string& error);

// What is wrong with the stored help: none at all, or topics that cannot be unpacked or deciphered.
std::vector<std::string> CheckHelpContent(TAdoChannel& channel, std::string_view key);

}  // namespace zidezo
