#include "shell/file_filters.hpp"

#include <gtest/gtest.h>

using varnio::shell::parse_file_filter;

TEST(FileFilters, CsvTextBecomesACaseBlindPattern) {
  auto filter = parse_file_filter("CSV file (*.csv)");
  EXPECT_EQ(filter.name, "CSV file (*.csv)");
  ASSERT_EQ(filter.patterns.size(), 1u);
  EXPECT_EQ(filter.patterns[0], "*.[cC][sS][vV]");
}

TEST(FileFilters, SemicolonsSeparatePatterns) {
  auto filter = parse_file_filter("SQLite database (*.db;*.sqlite;*.sqlite3)");
  ASSERT_EQ(filter.patterns.size(), 3u);
  EXPECT_EQ(filter.patterns[0], "*.[dD][bB]");
  EXPECT_EQ(filter.patterns[1], "*.[sS][qQ][lL][iI][tT][eE]");
  EXPECT_EQ(filter.patterns[2], "*.[sS][qQ][lL][iI][tT][eE]3");
}

TEST(FileFilters, StarDotStarMeansEveryFile) {
  // GTK's "*.*" would hide files without a point, such as "sessions".
  auto filter = parse_file_filter("All files (*.*)");
  EXPECT_EQ(filter.patterns, std::vector<std::string>{"*"});
}

TEST(FileFilters, TextWithoutParenthesesIsOnePattern) {
  EXPECT_EQ(parse_file_filter("*.txt").patterns, std::vector<std::string>{"*.[tT][xX][tT]"});
  EXPECT_EQ(parse_file_filter("Nothing ()").patterns, std::vector<std::string>{"*"});
}
