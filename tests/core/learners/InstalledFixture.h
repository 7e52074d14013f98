#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "PgServer.h"
#include "TestSupport.h"
#include "data/Ini.h"
#include "learners/ClassServer.h"
#include "learners/DataCenter.h"
#include "learners/NewInstallation.h"

namespace zidezo::testing {

// Where a fixture's installation keeps its databases: its own files, or a class server.
enum class TBackend { Embedded, Server };

inline std::string BackendName(const ::testing::TestParamInfo<TBackend>& info) {
  return info.param == TBackend::Embedded ? "Embedded" : "Server";
}

// A server database filled once per test program like a new installation; each test that runs on
// the server gets a copy of it.
inline const std::string& ServedTemplate(const TPgTestServer& server, std::string& error) {
  struct TTemplate {
    std::unique_ptr<TPgScratchDatabase> database;
    std::string error;
  };
  static TTemplate made = [&] {
    TTemplate result;
    result.database = std::make_unique<TPgScratchDatabase>(server);
    if (!result.database->Ready()) {
      result.error = result.database->Error();
    } else if (!InitialiseServer(result.database->Url(), "", result.error)) {
      result.error = "server init: " + result.error;
    }
    return result;
  }();
  error = made.error;
  return made.database->Name();
}

// A complete new installation in a temporary folder, opened through the data center; on the
// server backend its databases are a class server's (a copy of a freshly initialised one).
class InstalledFixture : public ::testing::Test {
 protected:
  virtual TBackend Backend() const { return TBackend::Embedded; }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(EnsureInstallation(paths, error)) << error;
    if (Backend() == TBackend::Server) {
      Serve();
      if (IsSkipped() || HasFatalFailure()) return;
    }
    center = std::make_unique<TDataCenter>(paths);
    ASSERT_TRUE(center->Open(error)) << error;
    ASSERT_FALSE(center->Learners().empty());
    learner = center->Learners().front();
  }

  void Serve() {
    std::string reason;
    server = RunningPgServer(reason);
    if (!server) GTEST_SKIP() << reason;
    std::string error;
    const std::string& filled = ServedTemplate(*server, error);
    ASSERT_EQ(error, "");
    scratch = std::make_unique<TPgScratchDatabase>(*server, filled);
    ASSERT_TRUE(scratch->Ready()) << scratch->Error();
    TIni settings(paths.SettingsFile().string());
    settings.Section = kServerSection;
    ASSERT_TRUE(settings.WriteString(kServerUrlKey, scratch->Url()));
  }

  // A fresh learner made through the dialog's path.
  TUser* MakeUser(const std::string& name, const std::string& password = "") {
    TUserFields fields;
    fields.name = name;
    fields.password = password;
    std::string error;
    TUser* made = center->CreateUser(fields, error);
    EXPECT_NE(made, nullptr) << error;
    return made;
  }

  int Count(const std::string& sql, const SqlParams& params = {}) {
    return static_cast<int>(center->Channel().QueryInteger(sql, params).value_or(-1));
  }

  TemporaryFolder folder;
  ManualClockScope clock{45000.5};
  DataPaths paths{folder.Path() / "home"};
  std::optional<TPgTestServer> server;
  std::unique_ptr<TPgScratchDatabase> scratch;
  std::unique_ptr<TDataCenter> center;
  TUser* learner = nullptr;
};

}  // namespace zidezo::testing
