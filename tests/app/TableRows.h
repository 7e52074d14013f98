#pragma once

#include <map>
#include <set>
#include <string>

#include "data/AdoChannel.h"

namespace zidezo::testing {

// The rows of a query keyed by its first key_columns columns ("a,b,c"), the rest as the value
// ("x|y"), so that two dumps show which rows a dialog changed.
using TableRows = std::map<std::string, std::string>;

inline TableRows DumpRows(TAdoChannel& channel, const std::string& sql, int key_columns) {
  TableRows rows;
  auto result = channel.Query(sql);
  for (; result && !result->Eof(); result->Next()) {
    std::string key, value;
    for (int i = 0; i < result->FieldCount(); ++i) {
      std::string& part = i < key_columns ? key : value;
      if (!part.empty()) part += i < key_columns ? "," : "|";
      part += result->AsText(result->FieldName(i));
    }
    rows[key] = value;
  }
  return rows;
}

// The keys of rows added, removed or changed between two dumps.
inline std::set<std::string> ChangedRows(const TableRows& before, const TableRows& after) {
  std::set<std::string> changed;
  for (const auto& [key, value] : after) {
    const auto old = before.find(key);
    if (old == before.end() || old->second != value) changed.insert(key);
  }
  for (const auto& [key, value] : before) {
    if (after.count(key) == 0) changed.insert(key);
  }
  return changed;
}

}  // namespace zidezo::testing
