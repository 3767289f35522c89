/*
 * Turns a refused bitmap header into the German and English lines the user sees. The refusal's
 * kind picks the text: some kinds quote the path in front of each sentence, too many colours
 * clears the screen first, and a compression also takes its name and bit depth from the geometry.
 * Everything goes to the console in call order and nothing is returned, so a kind without a case
 * of its own writes nothing.
 */
#include "session/header_refusal.h"

#include <string>

#include "bitmap/header_scan.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// The path in double quotes, then the sentence; each piece is its own item.
void WriteQuotedPathLine(Console& console, std::string_view path, std::string_view sentence) {
  // As separate items they can be parted by a line break: a path of 70 characters takes 72 with
  // its quotes, and the sentence then starts a new line whole.
  WriteText(console, "\"", Separator::none);
  WriteText(console, path, Separator::none);
  WriteText(console, "\"", Separator::none);
  WriteText(console, sentence, Separator::lineEnd);
}

void ShowTooManyColors(Console& console) {
  console.ClearScreen();
  WriteSeparator(console, Separator::lineEnd);
  // The literal is split because a hex escape takes in all hex digits after it: unsplit, \xE1
  // would run on into the "e" of "er".
  WriteText(console,
            "Die Anzahl der Farben in der BMP-Datei ist gr\x94\xE1"
            "er als 256.",
            Separator::lineEnd);
  WriteText(console, "Verringern Sie zuerst die Anzahl der Farben in der BMP-Datei.",
            Separator::lineEnd);
  WriteText(console, "BMP file contains more than 256 colors, reduce colors before use.",
            Separator::lineEnd);
  WriteSeparator(console, Separator::lineEnd);
}

void ShowCompression(Console& console, std::string_view path, const BitmapGeometry& geometry) {
  const auto [german, english] = CompressionName(geometry.compression, geometry.headerSize);
  const std::string bits = std::to_string(geometry.bitsPerPixel);
  WriteQuotedPathLine(console, path,
                      " ist komprimiert (" + german + ", " + bits + " Bit) und nicht lesbar.");
  WriteQuotedPathLine(console, path,
                      " is compressed (" + english + ", " + bits + " bits) and cannot be read.");
  WriteText(console, "Speichern Sie die BMP-Datei unkomprimiert / save the BMP file uncompressed",
            Separator::lineEnd);
}

}  // namespace

void ShowHeaderRefusal(Console& console, std::string_view path, const Fault& refusal,
                       const BitmapGeometry& geometry) {
  switch (refusal.kind) {
    case FaultKind::notABitmap:
      WriteQuotedPathLine(console, path, " ist keine BMP Datei.");
      WriteQuotedPathLine(console, path, " is not a Bitmap.");
      break;
    case FaultKind::tooWide:
      WriteText(console, "Anzahl der Pixel in X zu gro\xE1 / number of pixels too big in X",
                Separator::lineEnd);
      break;
    case FaultKind::tooHigh:
      WriteText(console, "Anzahl der Pixel in Y zu gro\xE1 / number of pixels too big in Y",
                Separator::lineEnd);
      break;
    case FaultKind::tooManyColors: ShowTooManyColors(console); break;
    case FaultKind::compression: ShowCompression(console, path, geometry); break;
    default: break;  // no refusal of the scan
  }
}

}  // namespace pixtrace
