#include "platform/qt/Stored_Text_Check.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>

#include "platform/Codepage1252.h"

namespace tessaran {

namespace {

void warnBeside(QWidget *box, const QString &text)
{
    const QString character = FirstCharacterNotStored(text);
    if (!character.isEmpty())
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), CharacterNotStoredText(character), box);
}

} // namespace

QString FirstCharacterNotStored(const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'?')
            continue;
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (Utf8ToCp1252(character.toStdString()) == "?")
            return character;
    }
    return {};
}

QString CharacterNotStoredText(const QString &character)
{
    return QStringLiteral("The character \"%1\" cannot be stored in the file: it will be saved as \"?\".")
        .arg(character);
}

void WarnOfCharactersNotStored(QLineEdit *box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) { warnBeside(box, text); });
}

void WarnOfCharactersNotStored(QPlainTextEdit *box)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] { warnBeside(box, box->toPlainText()); });
}

} // namespace tessaran
