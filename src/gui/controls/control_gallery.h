#pragma once
// A window that shows each input control with sample contents (krumenwart --gallery), for looking at
// them and trying them out.

class QWidget;

namespace kw {

// Builds the gallery window, shows it and returns it; the caller owns it.
QWidget* showControlGallery(QWidget* parent = nullptr);
// The same window, built but not shown.
QWidget* buildControlGallery(QWidget* parent = nullptr);

} // namespace kw
