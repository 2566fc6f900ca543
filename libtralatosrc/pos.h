#ifndef TRALATOSRC_POS_H
#define TRALATOSRC_POS_H
#include <cstddef>
#include <cstdint>
#include <string>

// A file name and a line; the largest line value stands for "no line".
struct source_position {
  std::string file_name;
  size_t line_number = 0;
};
constexpr size_t NO_LINE = SIZE_MAX;
inline bool operator==(const source_position &a, const source_position &b) {
  return a.line_number == b.line_number && a.file_name == b.file_name;
}
#endif
