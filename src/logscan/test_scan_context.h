// For tests and fuzz targets: a scan context over a fake drive, with settings and a store
// of its own and a status display that keeps the messages it is given.
#pragma once

#include <string>
#include <vector>

#include "logscan/scan_context.h"
#include "testing/fake_platform.h"

namespace vortalux {

struct RecordingStatus : StatusDisplay {
  void show_header() override { ++headers; }
  void show_status_message(const std::string& message) override { messages.push_back(message); }
  int headers = 0;
  std::vector<std::string> messages;
};

// Not to be copied or moved: the context refers to the members beside it.
struct TestScanContext {
  TestScanContext() = default;
  TestScanContext(const TestScanContext&) = delete;
  TestScanContext& operator=(const TestScanContext&) = delete;

  FakePlatform fp;
  Settings settings;
  StatsStore store;
  RecordingStatus status;
  ScanContext ctx{.settings = settings, .store = store, .fs = fp.fs, .screen = fp.screen, .status = status};
};

}  // namespace vortalux
