#include "designfonts.h"

#include <QFont>
#include <QWidget>

void RegisterFontSubstitutes()
{
    // Qt turns to a substitute only where the named family is missing.
    QFont::insertSubstitution(QStringLiteral("Century Gothic"), QStringLiteral("URW Gothic"));
    QFont::insertSubstitution(QStringLiteral("Century"), QStringLiteral("C059"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Nimbus Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Nimbus Roman"));
}

void ApplyDesignFonts(QWidget* form)
{
    auto apply = [](QWidget* widget) {
        const QVariant pixels = widget->property("pixelSize");
        // Without the property, a widget goes on inheriting its parent's size.
        if (!pixels.isValid())
            return;
        QFont font = widget->font();
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    };
    // findChildren leaves out the form itself.
    apply(form);
    for (QWidget* child : form->findChildren<QWidget*>())
        apply(child);
}
