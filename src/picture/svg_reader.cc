#include "picture/svg_reader.h"

#include "picture/picture_fault.h"

namespace pixtrace {

std::unique_ptr<PictureReader> OpenSvgPicture(Platform&, const std::string&, const RenderSize&) {
  RaisePictureFault("SVG drawings are not read by this build yet; export it as PNG");
}

}  // namespace pixtrace
