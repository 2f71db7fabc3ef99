#pragma once

namespace tlm {

// Makes Qt Multimedia use its GStreamer backend unless the user chose one
// through QT_MEDIA_BACKEND. Call before the first media object exists.
void chooseMediaBackend();

} // namespace tlm
