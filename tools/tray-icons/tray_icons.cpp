// Draws the tray's 62 day icons (the numbers 1 to 31 in Latin and in Persian
// digits) and the application icons, all from one calendar leaf, and writes
// them as PNG files. See README.md.
//
//   tray_icons FONT_DIR OUT_DIR [CONTACT_SHEET_PNG]
//
// The output is byte-identical from run to run: the fonts come from FONT_DIR
// only (a private fontconfig set, not the system's), hinting is off, and the
// PNG files carry no chunk besides IHDR, IDAT and IEND.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "tray_icons: %s\n", message.c_str());
  std::exit(1);
}

// --- the artwork, in units of a 64 x 64 icon ------------------------------------

struct Rgb {
  double r, g, b;
};

constexpr Rgb kLeaf{0x1a / 255.0, 0x3c / 255.0, 0x8c / 255.0};
constexpr Rgb kTab{0x10 / 255.0, 0x26 / 255.0, 0x5c / 255.0};
constexpr Rgb kDigits{1.0, 1.0, 1.0};

struct Box {
  double x0, y0, x1, y1;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
};

constexpr Box kBody{2, 9, 62, 62};
constexpr double kBodyRadius = 9;
constexpr double kTabWidth = 8;
constexpr double kTabCentres[] = {19, 45};
constexpr double kTabTop = 2;
constexpr double kTabBottom = 16;
// The numerals fill this box: all of one set at one size, each number
// centred across, the set's digits sharing one baseline.
constexpr Box kDigitBox{7, 18, 57, 57};
// Extra weight for the numerals, as a stroke around their outline (64 units).
constexpr double kDigitStroke = 1.0;

constexpr double kPi = std::numbers::pi;

void rounded_rect(cairo_t* cr, Box box, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, box.x1 - radius, box.y0 + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, box.x1 - radius, box.y1 - radius, radius, 0, kPi / 2);
  cairo_arc(cr, box.x0 + radius, box.y1 - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, box.x0 + radius, box.y0 + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// --- fonts ----------------------------------------------------------------------------

struct Face {
  const char* file;
  const char* family;
};

constexpr Face kLatinFace{"NotoSansDisplay-Bold.ttf", "Noto Sans Display"};
constexpr Face kPersianFace{"NotoSansArabic-Bold.ttf", "Noto Sans Arabic"};

// Outlines are taken at this size and scaled, so that sizes need no hinting.
constexpr double kOutlineSize = 200;

struct Deleter {
  void operator()(PangoFontMap* p) const { g_object_unref(p); }
  void operator()(PangoContext* p) const { g_object_unref(p); }
  void operator()(PangoLayout* p) const { g_object_unref(p); }
  void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
  void operator()(cairo_t* p) const { cairo_destroy(p); }
  void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
  void operator()(cairo_font_options_t* p) const { cairo_font_options_destroy(p); }
  void operator()(spng_ctx* p) const { spng_ctx_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Deleter>;

class Text {
 public:
  Text(const std::filesystem::path& font_dir) {
    FcConfig* config = FcConfigCreate();
    for (const Face& face : {kLatinFace, kPersianFace}) {
      const std::string path = (font_dir / face.file).string();
      if (!std::filesystem::is_regular_file(path) ||
          !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
        die("cannot load the font " + path + " (Debian package fonts-noto-core)");
    }
    map_.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_.get()), config);
    FcConfigDestroy(config);
    context_.reset(pango_font_map_create_context(map_.get()));
    Owned<cairo_font_options_t> options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_.get(), options.get());
    pango_cairo_context_set_resolution(context_.get(), 72);
  }

  // A layout of `text` in `face` at the outline size.
  Owned<PangoLayout> layout(const Face& face, const std::string& text) const {
    Owned<PangoLayout> layout(pango_layout_new(context_.get()));
    Owned<PangoFontDescription> description(pango_font_description_new());
    pango_font_description_set_family(description.get(), face.family);
    pango_font_description_set_weight(description.get(), PANGO_WEIGHT_BOLD);
    pango_font_description_set_absolute_size(description.get(), kOutlineSize * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), description.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    // Persian digits run left to right like Latin ones; say so, so that a
    // number never depends on the paragraph direction.
    pango_layout_set_auto_dir(layout.get(), FALSE);
    if (pango_layout_get_unknown_glyphs_count(layout.get()) != 0)
      die(std::string(face.family) + " lacks a glyph of " + text);
    return layout;
  }

 private:
  Owned<PangoFontMap> map_;
  Owned<PangoContext> context_;
};

// The ink box of a layout's outline at the outline size.
Box ink_box(PangoLayout* layout) {
  Owned<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  Owned<cairo_t> cr(cairo_create(surface.get()));
  pango_cairo_layout_path(cr.get(), layout);
  Box box;
  cairo_path_extents(cr.get(), &box.x0, &box.y0, &box.x1, &box.y1);
  return box;
}

std::string number_text(int number, bool persian) {
  std::string text = std::to_string(number);
  if (!persian) return text;
  std::string out;
  for (char c : text) {  // U+06F0 + d is DB B0+d in UTF-8
    out += '\xDB';
    out += static_cast<char>(0xB0 + (c - '0'));
  }
  return out;
}

// One set of numerals laid out for the digit box.
struct NumeralSet {
  Face face;
  bool persian;
  double scale;     // outline units to icon units
  double baseline;  // outline y that lands on the top of the digit box
};

NumeralSet fit_numerals(const Text& text, const Face& face, bool persian) {
  // The height comes from the digits 1..9 (a Persian zero is a small dot in
  // the middle), the width from the widest number.
  Box digits = ink_box(text.layout(face, number_text(123456789, persian)).get());
  double widest = 0;
  for (int day = 1; day <= 31; ++day)
    widest = std::max(widest, ink_box(text.layout(face, number_text(day, persian)).get()).width());
  double scale = std::min(kDigitBox.height() / digits.height(), kDigitBox.width() / widest);
  // Centre the digits' height in the box when the width is what limits them.
  double spare = kDigitBox.height() - digits.height() * scale;
  return {face, persian, scale, digits.y0 - spare / 2 / scale};
}

// --- drawing ---------------------------------------------------------------------------

using Surface = Owned<cairo_surface_t>;

Surface draw_leaf(const Text& text, const NumeralSet& set, int number, int size) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  Owned<cairo_t> cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), size / 64.0, size / 64.0);

  cairo_set_source_rgb(cr.get(), kLeaf.r, kLeaf.g, kLeaf.b);
  rounded_rect(cr.get(), kBody, kBodyRadius);
  cairo_fill(cr.get());
  cairo_set_source_rgb(cr.get(), kTab.r, kTab.g, kTab.b);
  for (double centre : kTabCentres)
    rounded_rect(cr.get(), {centre - kTabWidth / 2, kTabTop, centre + kTabWidth / 2, kTabBottom},
                 kTabWidth / 2);
  cairo_fill(cr.get());

  Owned<PangoLayout> layout = text.layout(set.face, number_text(number, set.persian));
  Box ink = ink_box(layout.get());
  cairo_save(cr.get());
  cairo_translate(cr.get(), (kDigitBox.x0 + kDigitBox.x1) / 2, kDigitBox.y0);
  cairo_scale(cr.get(), set.scale, set.scale);
  cairo_translate(cr.get(), -(ink.x0 + ink.x1) / 2, -set.baseline);
  pango_cairo_layout_path(cr.get(), layout.get());
  cairo_restore(cr.get());
  cairo_set_source_rgb(cr.get(), kDigits.r, kDigits.g, kDigits.b);
  cairo_set_line_width(cr.get(), kDigitStroke);
  cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
  cairo_fill_preserve(cr.get());
  if (kDigitStroke > 0) cairo_stroke(cr.get());
  cairo_new_path(cr.get());

  cairo_surface_flush(surface.get());
  return surface;
}

// --- PNG ---------------------------------------------------------------------------------

// Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA.
std::vector<std::uint8_t> straight_rgba(cairo_surface_t* surface) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    auto row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      auto unpremultiply = [a](std::uint32_t c) -> std::uint8_t {
        return a == 0 ? 0 : static_cast<std::uint8_t>((c * 255 + a / 2) / a);
      };
      out.push_back(unpremultiply((p >> 16) & 0xFF));
      out.push_back(unpremultiply((p >> 8) & 0xFF));
      out.push_back(unpremultiply(p & 0xFF));
      out.push_back(static_cast<std::uint8_t>(a));
    }
  }
  return out;
}

void write_png(cairo_surface_t* surface, const std::filesystem::path& path) {
  std::vector<std::uint8_t> pixels = straight_rgba(surface);
  Owned<spng_ctx> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
  ihdr.height = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface));
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  ihdr.interlace_method = SPNG_INTERLACE_NONE;
  int error = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (!error) error = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
  // Unfiltered rows with zlib's default strategy came out smallest for this
  // artwork (about 1.45 KB an icon, against 1.85 KB with adaptive filters).
  if (!error) error = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
  if (!error)
    error = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, 0);  // Z_DEFAULT_STRATEGY
  if (!error) error = spng_set_ihdr(ctx.get(), &ihdr);
  if (!error)
    error = spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  void* png = error ? nullptr : spng_get_png_buffer(ctx.get(), &size, &error);
  if (!png) die("cannot encode " + path.string() + ": " + spng_strerror(error));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(png), static_cast<std::streamsize>(size));
  std::free(png);
  if (!out.flush()) die("cannot write " + path.string());
}

// --- the contact sheet (for looking at, not committed) ----------------------------------

void place(cairo_t* cr, cairo_surface_t* icon, double x, double y, int size,
           cairo_filter_t filter) {
  const double scale = size / static_cast<double>(cairo_image_surface_get_width(icon));
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, icon, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_paint(cr);
  cairo_restore(cr);
}

// A tray shrinks the 64 px image; this does it the way most do (box filter).
Surface shrink(cairo_surface_t* icon, int size) {
  Surface small(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  Owned<cairo_t> cr(cairo_create(small.get()));
  place(cr.get(), icon, 0, 0, size, CAIRO_FILTER_GOOD);
  cairo_surface_flush(small.get());
  return small;
}

void write_contact_sheet(const std::vector<Surface>& days, const std::vector<Surface>& apps,
                         const std::filesystem::path& path) {
  constexpr int kColumns = 16, kCell = 72, kSmallCell = 28, kZoom = 3;
  constexpr int kWidth = kColumns * kCell + 16;
  const int rows = (static_cast<int>(days.size()) + kColumns - 1) / kColumns;
  const int height = 8 + rows * kCell + 8 + 4 * kSmallCell + 8 + rows * (22 * kZoom + 6) + 8 + 264;
  Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height));
  Owned<cairo_t> cr(cairo_create(sheet.get()));
  cairo_set_source_rgb(cr.get(), 0.5, 0.5, 0.5);
  cairo_paint(cr.get());

  double y = 8;
  for (std::size_t i = 0; i < days.size(); ++i)
    place(cr.get(), days[i].get(), 8 + (i % kColumns) * kCell, y + (i / kColumns) * kCell, 64,
          CAIRO_FILTER_NEAREST);
  y += rows * kCell + 8;

  // 22 px on a dark and on a light panel, both sets in a row each.
  std::vector<Surface> small;
  for (const Surface& day : days)
    small.push_back(shrink(day.get(), 22));
  for (Rgb panel : {Rgb{0.17, 0.17, 0.17}, Rgb{0.93, 0.93, 0.93}}) {
    cairo_set_source_rgb(cr.get(), panel.r, panel.g, panel.b);
    cairo_rectangle(cr.get(), 0, y, kWidth, 2 * kSmallCell);
    cairo_fill(cr.get());
    for (std::size_t i = 0; i < small.size(); ++i)
      place(cr.get(), small[i].get(), 8 + (i % 31) * kSmallCell, y + 3 + (i / 31) * kSmallCell, 22,
            CAIRO_FILTER_NEAREST);
    y += 2 * kSmallCell;
  }
  y += 8;

  // The 22 px images blown up, pixel for pixel.
  for (std::size_t i = 0; i < small.size(); ++i)
    place(cr.get(), small[i].get(), 8 + (i % kColumns) * (22 * kZoom + 6),
          y + (i / kColumns) * (22 * kZoom + 6), 22 * kZoom, CAIRO_FILTER_NEAREST);
  y += rows * (22 * kZoom + 6) + 8;

  double x = 8;
  for (const Surface& app : apps) {
    const int size = cairo_image_surface_get_width(app.get());
    place(cr.get(), app.get(), x, y, size, CAIRO_FILTER_NEAREST);
    x += size + 16;
  }
  cairo_surface_flush(sheet.get());
  if (cairo_surface_write_to_png(sheet.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
    die("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: tray_icons FONT_DIR OUT_DIR [CONTACT_SHEET_PNG]\n");
    return 2;
  }
  const std::filesystem::path font_dir = argv[1], out_dir = argv[2];
  std::filesystem::create_directories(out_dir / "day");
  std::filesystem::create_directories(out_dir / "app");

  Text text(font_dir);
  std::vector<Surface> days;
  for (bool persian : {false, true}) {
    NumeralSet set = fit_numerals(text, persian ? kPersianFace : kLatinFace, persian);
    for (int day = 1; day <= 31; ++day) {
      Surface icon = draw_leaf(text, set, day, 64);
      char name[32];
      std::snprintf(name, sizeof name, "%s-%02d.png", persian ? "persian" : "latin", day);
      write_png(icon.get(), out_dir / "day" / name);
      days.push_back(std::move(icon));
    }
  }

  // The application: the first of Farvardin, the year's first day.
  NumeralSet persian = fit_numerals(text, kPersianFace, true);
  std::vector<Surface> apps;
  for (auto [size, name] : {std::pair{256, "128x128@2x.png"}, std::pair{128, "128x128.png"},
                            std::pair{32, "32x32.png"}}) {
    Surface icon = draw_leaf(text, persian, 1, size);
    write_png(icon.get(), out_dir / "app" / name);
    apps.push_back(std::move(icon));
  }

  if (argc == 4) write_contact_sheet(days, apps, argv[3]);
  return 0;
}
