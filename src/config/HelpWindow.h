// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help file and the window that shows it.
//
// The help file is UTF-8 text: a [contexts] section of "number=Topic" lines, then one
// "[topic NAME]" section per topic whose body is an HTML fragment. A topic's version in another
// interface language is named after it and the language's code: "NAME:DE", "NAME:FR". Links
// between topics are written <a href="topic:NAME">.

#include <QBoxLayout>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QToolButton>
#include <QWidget>

class QUrl;

// 3 for a name that ends in a language's code (":DE", ":FR"), else 0.
qsizetype LanguageSuffixLength(const QString& name);

class THelpFile {
public:
    // Reads the file; false (and no topics) when it is missing or unreadable.
    bool Load(const QString& path);
    bool IsLoaded() const { return loaded; }
    const QString& Path() const { return filePath; }

    // The topic name of a help context number; empty when the file has none for it.
    QString TopicOfContext(int context) const;
    bool HasTopic(const QString& name) const { return topics.contains(name); }
    QString Body(const QString& name) const { return topics.value(name); }
    // The topic to show for a name in the interface language of the code: "NAME:FR" for "FR"
    // when the file has it, otherwise the name itself.
    QString Resolve(const QString& name, const QString& language) const;

private:
    QString filePath;
    bool loaded = false;
    QMap<int, QString> contexts;
    QHash<QString, QString> topics;
};

// The help window's own words in the interface language; %1 in the not-found sentences is the
// help file, %2 the topic.
struct THelpTexts {
    QString back;
    QString contents;
    QString notFound;
    QString noSuchTopic;
    QString noHelpFile;
};

// The words in English or German, for a help shown before the interface texts are read.
THelpTexts BuiltInHelpTexts(const QString& language);

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // The file, the interface language ("EN", "DE", "FR") and the window's words in it; a topic
    // on show is shown again in the new language.
    void SetHelp(const THelpFile& file, const QString& language, const THelpTexts& words);
    // Shows the topic, or a page saying that it was not found.
    void ShowTopic(const QString& name);
    void ShowContext(int context);

    // The topic on show as found in the file (with ":DE" for a German page, ":FR" for a French
    // one); empty while the not-found page is shown.
    const QString& CurrentTopic() const { return currentTopic; }

    // Places the window inside the area (the available geometry of the screen it is asked from),
    // its frame included: at a comfortable reading size no larger than the area, centred in it.
    // Once placed, the window stays where the user puts it as long as it lies wholly inside the
    // area; frame: what the window manager draws around the window, its caption included.
    void PlaceInside(const QRect& area, const QMargins& frame);
    QTextBrowser* Browser() { return &browser; }

protected:
    // Escape closes the window, as in the program's other windows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPage(const QString& requested, bool remember);
    void showNotFound(const QString& what);
    void linkClicked(const QUrl& url);
    void goBack();
    void applyButtonTexts();

    // The size the window asks for, in the font's own measure.
    QSize readingSize;
    bool placed = false;
    THelpFile file;
    QString language = QStringLiteral("EN");
    THelpTexts texts = BuiltInHelpTexts(language);
    QString requestedTopic; // the name as asked, before the language was applied
    QString currentTopic;
    QStringList history;
    // The controls are members, declared parent before child, so they go before the window.
    QVBoxLayout mainLayout;
    QHBoxLayout buttonRow;
    QToolButton btnBack;
    QToolButton btnContents;
    QTextBrowser browser;
};
