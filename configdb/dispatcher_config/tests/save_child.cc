// A program that saves the dispatcher configuration of the current root again and again,
// the node rows changing from one generation to the other ("A": listener ports from 8001,
// "B": from 9001, and the box names with them), for a test that kills it part way. It says
// "saving" once the first save is written.
#include <cstdint>
#include <iostream>
#include <string>

#include "korvane/dispatcher_config/qvr_config.h"

int main() {
  korvane::configdb::CQVRConfig config;
  config.Load();
  if (!config.bDatabaseRead) return 3;
  for (std::uint64_t round = 0;; ++round) {
    const bool b = round % 2 == 1;
    int index = 0;
    for (auto& [key, node] : config.m_mapNodes) {
      if (node.cntBox == 0) continue;
      ++index;
      node.sBoxName = std::string(b ? "B " : "A ") + std::to_string(index);
      node.iQVRListenerPort = (b ? 9000 : 8000) + index;
    }
    if (!config.Save()) return 4;
    if (round == 0) std::cout << "saving" << std::endl;
  }
}
