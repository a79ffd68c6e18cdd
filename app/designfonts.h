#pragma once

class QWidget;

/// Maps the design's typefaces to the closest faces of fonts-urw-base35.
/// Call once, before any window is built.
void RegisterFontSubstitutes();

/// The design gives font heights in pixels, which Designer cannot store: each
/// widget of a form that carries a "pixelSize" property gets that pixel size.
void ApplyDesignFonts(QWidget* form);
