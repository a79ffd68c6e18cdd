#pragma once

#include <QColor>

class QCheckBox;
class QWidget;

/// The contrast a text needs against its background to be read (WCAG AA).
inline constexpr double kReadableContrast = 4.5;
/// The contrast the edge of a control needs to be seen (WCAG non-text).
inline constexpr double kVisibleContrast = 3.0;

/// WCAG contrast ratio of two opaque colours, from 1 (alike) to 21 (black on white).
[[nodiscard]] double ContrastRatio(const QColor& a, const QColor& b);

/// True for the pale backgrounds the design's colours were chosen on.
[[nodiscard]] bool IsDesignBackground(const QColor& background);

/// The colour to draw the design's @p design in on @p background: @p design
/// itself on the design's pale backgrounds or wherever it reaches @p contrast;
/// otherwise the same hue made just light enough (on a dark background) or
/// dark enough to reach it.
[[nodiscard]] QColor ReadableOn(const QColor& design, const QColor& background,
                                double contrast = kReadableContrast);

/// The colour the background of @p widget is painted in: that of the nearest
/// widget up its parents that fills its background, else its window's.
[[nodiscard]] QColor BackgroundOf(const QWidget* widget);

/// Draws the edge of @p box's indicator in its text colour wherever the
/// style's own edge would vanish into the background (dark themes).
void KeepIndicatorVisible(QCheckBox* box);
