// The output's pure parts: the proposed name, the format by extension, and the encoders' refusal
// of what is not a picture. The files written whole and the encoders read by an independent
// decoder are the platforms' (tests/unit/posix, tests/unit/win32).
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "output/encoders.h"
#include "output/save.h"

namespace {

std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

}  // namespace

TEST(ProposedFileName, LeavesOutTheTimeFromTheRightWhileItIsZero) {
  const struct { std::tm time; const char* name; } cases[] = {
      {at(2026, 12, 11, 17, 8, 38), "orveX-2026年12月11日17时8分38秒"},
      {at(2026, 3, 5, 9, 0, 7), "orveX-2026年3月5日9时0分7秒"},
      {at(2026, 3, 5, 9, 30, 0), "orveX-2026年3月5日9时30分"},
      {at(2026, 3, 5, 0, 30, 0), "orveX-2026年3月5日0时30分"},
      {at(2026, 3, 5, 23, 0, 0), "orveX-2026年3月5日23时"},
      {at(2026, 1, 1, 0, 0, 0), "orveX-2026年1月1日"},
  };
  for (const auto& c : cases) EXPECT_EQ(proposedFileName(c.time), c.name);
}

TEST(FileFormatOf, ComparesTheTextAfterTheLastDotInLowerCase) {
  const struct { const char* path; FileFormat format; } cases[] = {
      {"/home/u/a.bmp", FileFormat::Bmp},     {"/home/u/a.PNG", FileFormat::Png},
      {"/home/u/a.jpg", FileFormat::Jpeg},    {"/home/u/a.JPEG", FileFormat::Jpeg},
      {"/home/u/a.gif", FileFormat::Unknown}, {"/home/u/picture", FileFormat::Unknown},
      {"/home/u.png/picture", FileFormat::Unknown},  // the dot of a folder's name is no extension
      {"png", FileFormat::Png},               {"/home/u/a.png.txt", FileFormat::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(fileFormatOf(c.path), c.format) << c.path;
}

TEST(Encoders, RefuseWhatIsNotAPicture) {
  EXPECT_TRUE(encodePng(PictureBytes()).empty());
  EXPECT_TRUE(encodeJpeg(PictureBytes(std::vector<uint8_t>{'B', 'M', 1, 2, 3})).empty());
}

