// Bitmaps of the driver's resources: LoadBitmapA gives a handle whose
// GetObjectA answer has the resource's size and colour depth.
#include <set>

#include "state.h"
#include "win32_resources.h"

struct HBITMAP__ {
  const win32_resources::BitmapResource* resource;
};

namespace {

std::set<HBITMAP>& LiveBitmaps() {
  static std::set<HBITMAP> bitmaps;
  return bitmaps;
}

}  // namespace

HBITMAP WINAPI LoadBitmapA(HINSTANCE, LPCSTR bitmapName) {
  const win32_resources::BitmapResource* resource =
      bitmapName != nullptr ? win32_resources::FindBitmap(bitmapName) : nullptr;
  if (resource == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HBITMAP bitmap = new HBITMAP__{resource};
  LiveBitmaps().insert(bitmap);
  r3win32::GetState().liveBitmaps = static_cast<int>(LiveBitmaps().size());
  return bitmap;
}

int WINAPI GetObjectA(HANDLE object, int bufferSize, LPVOID buffer) {
  HBITMAP bitmap = static_cast<HBITMAP>(object);
  if (object == nullptr || LiveBitmaps().count(bitmap) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr) return sizeof(BITMAP);
  if (bufferSize < static_cast<int>(sizeof(BITMAP))) return 0;
  const win32_resources::BitmapResource& r = *bitmap->resource;
  BITMAP* out = static_cast<BITMAP*>(buffer);
  out->bmType = 0;
  out->bmWidth = r.width;
  out->bmHeight = r.height;
  // Rows of a device-dependent bitmap are padded to whole 16-bit words.
  out->bmWidthBytes = ((r.width * r.bitsPerPixel + 15) / 16) * 2;
  out->bmPlanes = 1;
  out->bmBitsPixel = static_cast<WORD>(r.bitsPerPixel);
  out->bmBits = nullptr;
  return sizeof(BITMAP);
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  HBITMAP bitmap = static_cast<HBITMAP>(object);
  if (object == nullptr || LiveBitmaps().erase(bitmap) == 0) return FALSE;
  delete bitmap;
  r3win32::GetState().liveBitmaps = static_cast<int>(LiveBitmaps().size());
  return TRUE;
}
