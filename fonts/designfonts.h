#pragma once

#include <QPointF>

class QFont;
class QRectF;
class QString;
class QWidget;

/// Maps the design's typefaces to the closest faces of fonts-urw-base35.
/// Call once, before any window is built.
void RegisterFontSubstitutes();

/// The design gives font heights in pixels, which Designer cannot store: each
/// widget of a form that carries a "pixelSize" property gets that pixel size.
/// Then every face whose caption or label text is wider than its control is
/// narrowed, for all the form's controls in that face, until the text fits;
/// the controls keep their size.
void ApplyDesignFonts(QWidget* form);

/// The width a button, check box or one-line label leaves for its text once the
/// style's margins are taken off; -1 for a control whose text wraps or is rich,
/// or that a layout sizes.
[[nodiscard]] int CaptionRoom(const QWidget* control);

/// A caption as drawn: without its accelerator marks.
[[nodiscard]] QString CaptionText(const QString& caption);

/// Where to draw @p text in @p font (as QPainter::drawText(QPointF, ...), on
/// the baseline) so it sits in @p box as the design face's would: the design
/// face's text cell at the box's top left. The stand-in's own ascent differs,
/// so the baseline comes from the design face's ascent; the ink is then kept
/// inside the box when the stand-in's shapes would cross its edges.
[[nodiscard]] QPointF DesignTextOrigin(const QFont& font, const QString& text, const QRectF& box);
