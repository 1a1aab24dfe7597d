// Converts the 32×32 window icon PNG into the raw RGBA bytes compiled into the executable, and
// refuses an icon that is not exactly 32×32 and fully opaque.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_rgba <icon.png> <output.cpp>\n");
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!pixbuf) {
    std::fprintf(stderr, "icon_rgba: %s\n", error ? error->message : "cannot read icon");
    return 1;
  }
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  if (w != 32 || h != 32 || gdk_pixbuf_get_n_channels(pixbuf) != 4 || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    std::fprintf(stderr, "icon_rgba: the window icon must be 32x32 8-bit RGBA\n");
    return 1;
  }
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  std::string out = "// Generated from icons/32x32.png; do not edit.\n#include <cstdint>\n"
                    "namespace qs::manifest {\nextern const std::uint8_t window_icon_rgba[4096];\n"
                    "const std::uint8_t window_icon_rgba[4096] = {\n";
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w * 4; ++x) {
      const guchar v = pixels[y * stride + x];
      if (x % 4 == 3 && v != 255) {
        std::fprintf(stderr, "icon_rgba: the window icon must be fully opaque\n");
        return 1;
      }
      out += std::to_string(v) + ",";
    }
    out += "\n";
  }
  out += "};\n}\n";
  g_object_unref(pixbuf);
  std::ofstream o(argv[2], std::ios::binary);
  o << out;
  return o ? 0 : 1;
}
