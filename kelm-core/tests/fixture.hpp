// Reads committed test files: whole texts, and the CSV fixtures under
// tests/data (one header line, then rows of integers).
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kelm::test {

// The whole file, or the empty text when it cannot be read.
inline std::string read_text_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::vector<std::vector<std::int64_t>> read_csv_fixture(const std::string& name) {
  std::ifstream in(std::string(KELM_TEST_DATA_DIR) + "/" + name);
  std::vector<std::vector<std::int64_t>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::int64_t> row;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ','))
      row.push_back(std::stoll(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace kelm::test
