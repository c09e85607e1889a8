// Test support of the update tool: a host that records every status line, trace line and
// box and answers the boxes from a script, and database files made from inline schemas.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "korvane/hormak/database_update.h"
#include "korvane/hormak/table_definition.h"
#include "korvane/hormak/update_host.h"
#include "korvane/platform/locations.h"

namespace korvane::testing {

class RecordingUpdateHost : public hormak::UpdateHost {
 public:
  std::vector<std::string> statuses, traces, errorBoxes, questions, informations;
  // Answers of the error boxes; an unexpected box is answered with Abort.
  std::deque<hormak::ErrorAnswer> errorAnswers;
  std::deque<bool> yesNoAnswers;
  // The main window is closed while this trace line is added.
  std::string closeAtTrace;
  bool startEnabled = true, exitEnabled = true, traceEnabled = true;
  bool traceShown = false, mainShown = false, closed = false;

  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void AddTrace(const std::string& text) override {
    traces.push_back(text);
    if (!closeAtTrace.empty() && text == closeAtTrace) closed = true;
    ProcessEvents();
  }
  void ProcessEvents() override {
    if (closed) throw hormak::EndProgram{};
  }
  hormak::ErrorAnswer ErrorBox(const std::string& text) override {
    errorBoxes.push_back(text);
    if (errorAnswers.empty()) return hormak::ErrorAnswer::Abort;
    const hormak::ErrorAnswer answer = errorAnswers.front();
    errorAnswers.pop_front();
    return answer;
  }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
  }
  void Inform(const std::string& text) override { informations.push_back(text); }
  void EnableStart(bool enabled) override { startEnabled = enabled; }
  void EnableExit(bool enabled) override { exitEnabled = enabled; }
  void EnableTrace(bool enabled) override { traceEnabled = enabled; }
  void ShowTraceWindow() override { traceShown = true; }
  void ShowMainWindow() override { mainShown = true; }
  void CloseMainWindow() override { closed = true; }
  // The boxes are still answered from the script: the test plays the user.
  void RunUnattended() override { unattended = true; }
  bool unattended = false;

  bool Traced(const std::string& line) const {
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  }
};

inline std::filesystem::path SystemFile(const char* name) {
  platform::CreateDirectories(platform::SystemDirectory());
  return platform::SystemDirectory() / name;
}

// Runs SQL on a database file, creating it when missing.
inline void ExecuteOn(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "") << "\n" << sql;
  sqlite3_free(message);
  sqlite3_close(db);
}

// The rows of a query, each as its values joined by "|" (NULL as "<null>").
inline std::vector<std::string> RowsOf(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
  }
  while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = sqlite3_column_text(stmt, i);
      row += (i == 0 ? "" : "|") +
             (text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : "<null>");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// Every table's definition and rows, for comparing two databases by content.
inline std::vector<std::string> ContentOf(const std::filesystem::path& file) {
  std::vector<std::string> content;
  for (const std::string& table :
       RowsOf(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    content.push_back("table " + table);
    for (const std::string& row :
         RowsOf(file, "SELECT * FROM " + hormak::QuotedName(table) + " ORDER BY rowid")) {
      content.push_back(row);
    }
  }
  for (const std::string& sql : RowsOf(file, "SELECT sql FROM sqlite_master ORDER BY name")) {
    content.push_back(sql);
  }
  return content;
}

}  // namespace korvane::testing
