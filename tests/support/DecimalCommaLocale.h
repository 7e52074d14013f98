#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace zidezo::testing {

// Switches the C locale (what Qt sets from the environment) and the C++ global locale to one that
// writes numbers with a decimal comma, and restores both at the end. Name() is empty when the
// system has no such locale; scripts/install-deps generates de_DE.UTF-8.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : saved_c_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name) == nullptr) continue;
      if (*std::localeconv()->decimal_point != ',') continue;
      try {
        std::locale::global(std::locale(name));
      } catch (const std::runtime_error&) {
        continue;
      }
      name_ = name;
      return;
    }
    std::setlocale(LC_ALL, saved_c_.c_str());
  }
  ~DecimalCommaLocale() {
    std::locale::global(saved_cpp_);
    std::setlocale(LC_ALL, saved_c_.c_str());
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  const std::string& Name() const { return name_; }

  static constexpr const char* kMissing =
      "no locale with a decimal comma on this system (de_DE.UTF-8): scripts/install-deps generates it";

 private:
  std::string saved_c_;
  std::locale saved_cpp_;
  std::string name_;
};

}  // namespace zidezo::testing
