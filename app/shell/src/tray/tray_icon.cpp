#include "src/tray/tray_icon.hpp"

#include <spng.h>

#include <memory>

#include "platform/fatal.hpp"

// The assembler copies the 62 PNG files into read-only data (the build passes
// their folder as SALVEK_DAY_ICONS_DIR and rebuilds this file when one
// changes), after a table of their offsets: entry k of a set starts at
// offsets[k] and ends where the next one starts, latin-01..31 then
// persian-01..31, and one last offset for the end.
extern "C" {
[[gnu::visibility("hidden")]] extern const std::uint32_t salvek_day_icon_offsets[];
[[gnu::visibility("hidden")]] extern const std::uint8_t salvek_day_icon_bytes[];
}

#define SALVEK_DAYS                                                                          \
  "01, 02, 03, 04, 05, 06, 07, 08, 09, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, " \
  "23, 24, 25, 26, 27, 28, 29, 30, 31"
// In the assembler's loops "\\day\\()" ends the name before ".png" (a '.'
// would continue it).
#define SALVEK_DAY_ICON_OFFSETS(set) \
  ".irp day, " SALVEK_DAYS           \
  "\n"                               \
  ".long .Lsalvek_day_icon_" set     \
  "_\\day - salvek_day_icon_bytes\n" \
  ".endr\n"
#define SALVEK_DAY_ICON_FILES(set)          \
  ".irp day, " SALVEK_DAYS                  \
  "\n"                                      \
  ".Lsalvek_day_icon_" set                  \
  "_\\day:\n"                               \
  ".incbin \"" SALVEK_DAY_ICONS_DIR "/" set \
  "-\\day\\().png\"\n"                      \
  ".endr\n"

asm(".pushsection .rodata.salvek_day_icons, \"a\"\n"
    ".balign 4\n"
    ".globl salvek_day_icon_offsets\n"
    ".hidden salvek_day_icon_offsets\n"
    "salvek_day_icon_offsets:\n" SALVEK_DAY_ICON_OFFSETS("latin") SALVEK_DAY_ICON_OFFSETS("persian")
    ".long .Lsalvek_day_icons_end - salvek_day_icon_bytes\n"
    ".globl salvek_day_icon_bytes\n"
    ".hidden salvek_day_icon_bytes\n"
    "salvek_day_icon_bytes:\n" SALVEK_DAY_ICON_FILES("latin") SALVEK_DAY_ICON_FILES("persian")
    ".Lsalvek_day_icons_end:\n"
    ".popsection\n");

namespace salvek {
namespace {

constexpr int kDaysPerSet = 31;

// 1..31 by construction: a Gregorian day, a Persian day, or 1.
int icon_day(const TrayPrefs& prefs, kelm::Jdn day) {
  if (prefs.gregorian) return kelm::jdn_to_gregorian(day).day();
  const auto persian = kelm::jdn_to_jalali(day);
  return persian ? persian->ymd.day() : 1;
}

}  // namespace

std::span<const std::uint8_t> day_icon_png(bool persian_digits, int day) {
  if (day < 1 || day > kDaysPerSet) return {};
  const int entry = (persian_digits ? kDaysPerSet : 0) + day - 1;
  const std::uint32_t begin = salvek_day_icon_offsets[entry];
  const std::uint32_t end = salvek_day_icon_offsets[entry + 1];
  return {salvek_day_icon_bytes + begin, end - begin};
}

std::optional<platform::RgbaImage> decode_png(std::span<const std::uint8_t> png) {
  const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx || png.empty()) return std::nullopt;
  spng_ihdr ihdr{};
  std::size_t size = 0;
  if (spng_set_png_buffer(ctx.get(), png.data(), png.size()) != 0 ||
      spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0)
    return std::nullopt;
  platform::RgbaImage image{ihdr.width, ihdr.height, std::vector<std::uint8_t>(size)};
  if (spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) !=
      0)
    return std::nullopt;
  return image;
}

platform::RgbaImage tray_day_icon(const TrayPrefs& prefs, kelm::Jdn day) {
  auto image = decode_png(day_icon_png(prefs.persian_digits, icon_day(prefs, day)));
  if (!image) platform::fatal("tray icons are valid PNGs");
  return *std::move(image);
}

}  // namespace salvek
