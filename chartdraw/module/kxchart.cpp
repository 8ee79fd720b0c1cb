// The chart module: a cairo canvas for PNG, PDF and PostScript, with text in
// DejaVu Sans (DejaVu Sans Mono for printed reports) found through
// fontconfig. Loaded by chartdraw/ when such a file is written.
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <new>

#include "chartdraw/chartdraw_module.h"

namespace {

struct Surface {
  // One of these stands behind each void* canvas. It is also the closure cairo keeps for its
  // stream, so it must stay at its address until the surface is finished.
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int kind = kxchart::kMeasure;
  kxchart::WriteBytes write = nullptr;
  void* closure = nullptr;
  // Once set by writeStream it is never cleared, and end() then reports failure.
  bool failed = false;
};

cairo_status_t writeStream(void* closure, const unsigned char* data, unsigned int length) {
  Surface* s = static_cast<Surface*>(closure);
  // The caller's 0 is translated into cairo's error, which puts the surface into an error state.
  if (s->write(s->closure, data, length) == 0) {
    s->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

void setColour(cairo_t* cr, unsigned rgb) {
  // Each byte becomes a share of 1: 0x888888 gives 136 / 255, about 0.53, three times.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void font(cairo_t* cr, double size, int bold, int mono) {
  cairo_select_font_face(cr, mono ? "DejaVu Sans Mono" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void* begin(int kind, double width, double height, double scale, kxchart::WriteBytes write, void* closure) {
  Surface* s = new (std::nothrow) Surface;
  if (!s) return nullptr;
  s->kind = kind;
  s->write = write;
  s->closure = closure;
  switch (kind) {
    case kxchart::kPng: {
      const int w = static_cast<int>(std::lround(width * scale)), h = static_cast<int>(std::lround(height * scale));
      // Leaving the switch here keeps the surface null, so the shared failure path below frees the
      // object.
      if (w < 1 || h < 1 || w > 20000 || h > 20000) break;
      s->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      break;
    }
    case kxchart::kPdf:
      s->surface = cairo_pdf_surface_create_for_stream(writeStream, s, width, height);
      if (s->surface) cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_CREATOR, "Kalvex");
      break;
    case kxchart::kPostScript:
      s->surface = cairo_ps_surface_create_for_stream(writeStream, s, width, height);
      break;
    default:
      s->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
      break;
  }
  // Cairo reports failure through an error surface rather than a null pointer, so the status has
  // to be asked.
  if (!s->surface || cairo_surface_status(s->surface) != CAIRO_STATUS_SUCCESS) {
    if (s->surface) cairo_surface_destroy(s->surface);
    delete s;
    return nullptr;
  }
  s->cr = cairo_create(s->surface);
  if (kind == kxchart::kPng) {
    // Callers go on working in points: at scale 2 a line of width 1 covers 2 pixels.
    cairo_scale(s->cr, scale, scale);
    cairo_set_antialias(s->cr, CAIRO_ANTIALIAS_GOOD);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options(s->cr, o);
    cairo_font_options_destroy(o);
  }
  if (kind != kxchart::kMeasure) {
    // A new RGB24 image is black, so the page is first painted white. The measuring canvas is
    // never shown and skips this.
    setColour(s->cr, 0xFFFFFF);
    cairo_paint(s->cr);
  }
  return s;
}

cairo_t* context(void* c) { return static_cast<Surface*>(c)->cr; }

void rect(void* c, double x, double y, double w, double h, unsigned fill, int filled, unsigned stroke, double width) {
  cairo_t* cr = context(c);
  cairo_rectangle(cr, x, y, w, h);
  if (filled) {
    setColour(cr, fill);
    // Filling normally consumes the path; it is preserved when the outline still has to follow it.
    if (width > 0.0) cairo_fill_preserve(cr);
    else cairo_fill(cr);
  }
  if (width > 0.0) {
    setColour(cr, stroke);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
  // With neither fill nor outline the path would remain and be drawn with the next shape.
  cairo_new_path(cr);
}

void line(void* c, const double* xy, int points, unsigned rgb, double width, int dashed) {
  if (points < 2) return;
  cairo_t* cr = context(c);
  cairo_move_to(cr, xy[0], xy[1]);
  for (int i = 1; i < points; ++i) cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
  setColour(cr, rgb);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const double dash[2] = {5.0, 3.0};
  // A count of 0 switches dashing off. It is switched off again after the stroke, so outlines of
  // later shapes are solid.
  cairo_set_dash(cr, dash, dashed ? 2 : 0, 0.0);
  cairo_stroke(cr);
  cairo_set_dash(cr, dash, 0, 0.0);
}

void circle(void* c, double x, double y, double r, unsigned fill, unsigned stroke, double width) {
  cairo_t* cr = context(c);
  // Keeps the arc from being joined by a line to a current point left by earlier drawing.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0.0, 2.0 * M_PI);
  setColour(cr, fill);
  if (width > 0.0) {
    cairo_fill_preserve(cr);
    setColour(cr, stroke);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

double textWidth(void* c, const char* utf8, double size, int bold, int mono) {
  cairo_t* cr = context(c);
  font(cr, size, bold, mono);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8, &e);
  // The advance, unlike the inked width, includes spaces at the ends.
  return e.x_advance;
}

void text(void* c, double x, double y, const char* utf8, double size, int bold, int mono, double anchor, int vertical,
          unsigned rgb) {
  cairo_t* cr = context(c);
  // This call also selects the font and size that cairo_show_text uses below.
  const double w = textWidth(c, utf8, size, bold, mono);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (vertical) cairo_rotate(cr, -M_PI / 2.0);
  // Shifted back along the already turned baseline: a width of 40 with anchor 0.5 starts at -20,
  // for vertical text as well.
  cairo_move_to(cr, -anchor * w, 0.0);
  setColour(cr, rgb);
  cairo_show_text(cr, utf8);
  cairo_new_path(cr);
  cairo_restore(cr);
}

void clip(void* c, double x, double y, double w, double h) {
  cairo_t* cr = context(c);
  // The saved state is what unclip() restores, so the two must be paired; a restore too many puts
  // the context into an error that end() reports.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
}

void unclip(void* c) { cairo_restore(context(c)); }

void nextPage(void* c, double width, double height) {
  Surface* s = static_cast<Surface*>(c);
  // The finished page is emitted before the size changes, since the new size belongs to the page
  // that follows.
  cairo_show_page(s->cr);
  if (s->kind == kxchart::kPdf) cairo_pdf_surface_set_size(s->surface, width, height);
  if (s->kind == kxchart::kPostScript) cairo_ps_surface_set_size(s->surface, width, height);
  setColour(s->cr, 0xFFFFFF);
  cairo_paint(s->cr);
}

int end(void* c) {
  Surface* s = static_cast<Surface*>(c);
  // A cairo context keeps its first error, so one check here covers all the drawing calls before
  // it.
  bool ok = cairo_status(s->cr) == CAIRO_STATUS_SUCCESS;
  if (s->kind == kxchart::kPng && ok) {
    cairo_surface_flush(s->surface);
    // A PNG sends all its bytes here, whereas PDF and PostScript may still write while the surface
    // is finished.
    ok = cairo_surface_write_to_png_stream(s->surface, writeStream, s) == CAIRO_STATUS_SUCCESS;
  }
  cairo_destroy(s->cr);
  cairo_surface_finish(s->surface);
  // Asked after finishing, because the last bytes can fail too; the object is deleted last, as
  // writeStream uses it until then.
  ok = ok && cairo_surface_status(s->surface) == CAIRO_STATUS_SUCCESS && !s->failed;
  cairo_surface_destroy(s->surface);
  delete s;
  return ok ? 1 : 0;
}

void release() {
  // Every canvas must have been ended before this.
  cairo_debug_reset_static_data();
  FcFini();
}

// The entries are matched by position, so their order must follow the fields of Canvas.
constexpr kxchart::Canvas kCanvas = {begin, rect, line, circle, text, textWidth, clip, unclip, nextPage, end, release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const kxchart::Canvas* kxChartCanvas(int version) {
  return version == kxchart::kModuleVersion ? &kCanvas : nullptr;
}
