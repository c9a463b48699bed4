/*
 * Plain integer value types for positions, sizes and rectangles, compared field by field and
 * printable to a stream.
 */
#pragma once

#include <ostream>

namespace platform {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << '(' << p.x << ", " << p.y << ')';
}
inline std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.width << 'x' << s.height;
}
// Gives the corner, then the extent: left 10, top 20, width 300 and height 200 print as (10, 20,
// 300x200).
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << '(' << r.left << ", " << r.top << ", " << r.width << 'x' << r.height << ')';
}

}  // namespace platform
