#include "designcolours.h"

#include <QCheckBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double Channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) + 0.0722 * Channel(rgb.blueF());
}

// The style's edge of an unticked box is a shade of the window colour: on a dark one, next to nothing.
class VisibleIndicatorStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox || !widget)
            return;
        const QColor background = BackgroundOf(widget);
        if (IsDesignBackground(background))
            return;
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(ReadableOn(option->palette.color(QPalette::WindowText), background, kVisibleContrast));
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
};

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

bool IsDesignBackground(const QColor& background)
{
    // White and the pale greys of a light desktop's window face.
    return Luminance(background) >= 0.7;
}

QColor ReadableOn(const QColor& design, const QColor& background, double contrast)
{
    if (IsDesignBackground(background) || ContrastRatio(design, background) >= contrast)
        return design;
    // Towards white on a background darker than the middle grey, towards black otherwise.
    const bool lighten = ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background);
    const QColor end = lighten ? QColor(Qt::white) : QColor(Qt::black);
    if (ContrastRatio(end, background) < contrast)
        return end;
    const QColor hsl = design.toHsl();
    // In eight bits a channel, as the colour is written out and drawn.
    const auto at = [&hsl](double lightness) {
        const QColor rgb = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness)).toRgb();
        return QColor(rgb.red(), rgb.green(), rgb.blue());
    };
    // The least change of lightness that reads: the colour stays as near the design as it can.
    double near = hsl.lightnessF();
    double far = lighten ? 1.0 : 0.0;
    for (int step = 0; step < 24; ++step) {
        const double middle = (near + far) / 2;
        (ContrastRatio(at(middle), background) >= contrast ? far : near) = middle;
    }
    return at(far);
}

QColor BackgroundOf(const QWidget* widget)
{
    for (const QWidget* filled = widget; filled; filled = filled->parentWidget()) {
        if (filled->autoFillBackground() || filled->isWindow())
            return filled->palette().color(filled->backgroundRole());
        // A tab's page shows the style's own panel colour, which is none of the palette's.
        if (const auto* tabs = qobject_cast<const QTabWidget*>(filled)) {
            QStyleOptionTabWidgetFrame option;
            option.initFrom(tabs);
            option.rect = QRect(0, 0, 32, 32);
            QImage panel(option.rect.size(), QImage::Format_RGB32);
            panel.fill(tabs->palette().color(QPalette::Window));
            QPainter painter(&panel);
            tabs->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, tabs);
            return panel.pixelColor(panel.rect().center());
        }
    }
    return widget->palette().color(QPalette::Window);
}

void KeepIndicatorVisible(QCheckBox* box)
{
    auto* style = new VisibleIndicatorStyle;
    style->setParent(box);
    box->setStyle(style);
}
