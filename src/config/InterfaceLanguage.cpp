// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceLanguage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <memory>

namespace {

// FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: the value takes the direction of its own first
// strong character and leaves the sentence around it untouched.
constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopDirectionalIsolate = u'\u2069';

// An ICU date pattern as Qt reads one: Qt knows no stand-alone month (L) and writes the full
// year as yyyy. Quoted words pass unchanged, as both read quotes alike.
QString QtDateFormat(const QString& pattern) {
    QString format;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'')
            quoted = !quoted;
        qsizetype run = 1;
        while (!quoted && i + run < pattern.size() && pattern[i + run] == c && c.isLetter())
            ++run;
        if (!quoted && c == u'L')
            format += QString(run, u'M');
        else if (!quoted && c == u'y')
            format += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else
            format += pattern.mid(i, run);
        i += run;
    }
    return format;
}

} // namespace

QLocale LocaleOfLanguage(const std::string& code) {
    return QLocale(QString::fromLatin1(code.data(), qsizetype(code.size())).toLower());
}

QString NativeLanguageName(const std::string& code) {
    // The language alone, in its own words: ICU names "es" español where Qt names the locale
    // español de España, and "zh" 中文 where Qt names 简体中文.
    const QLocale locale = LocaleOfLanguage(code);
    const icu::Locale language(locale.bcp47Name().section(u'-', 0, 0).toLatin1().constData());
    icu::UnicodeString own;
    language.getDisplayLanguage(language, own);
    const QString name =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(own.getBuffer()), qsizetype(own.length()));
    if (name.isEmpty())
        return QString::fromLatin1(code.data(), qsizetype(code.size()));
    // The first character as a whole (a surrogate pair is one), capitalised as its language does.
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return locale.toUpper(name.left(first)) + name.mid(first);
}

QString DateFormatOf(const std::string& code, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(LocaleOfLanguage(code).name().toStdString().c_str());
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return QString::fromLatin1(skeleton);
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return QString::fromLatin1(skeleton);
    return QtDateFormat(QString::fromUtf16(reinterpret_cast<const char16_t*>(pattern.getBuffer()),
                                           qsizetype(pattern.length())));
}

Qt::LayoutDirection LayoutDirectionOf(const std::string& code) {
    return LocaleOfLanguage(code).textDirection();
}

void ApplyInterfaceLanguage(const std::string& code, QTranslator& qtTexts) {
    QCoreApplication::removeTranslator(&qtTexts);
    QGuiApplication::setLayoutDirection(LayoutDirectionOf(code));
    // Qt's translations are named by locale ("qtbase_pt_BR", "qtbase_zh_CN"); the locale's
    // languages are tried in turn. Without the translations installed, Qt's texts stay English.
    if (code != "EN" && qtTexts.load(LocaleOfLanguage(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

QString Isolated(const QString& value) {
    if (QGuiApplication::layoutDirection() != Qt::RightToLeft)
        return value;
    return QChar(kFirstStrongIsolate) + value + QChar(kPopDirectionalIsolate);
}
