// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpWindow.h"

#include "InterfaceLanguage.h"

#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The topic the Contents button asks for. It goes through Resolve like any other name, so a
// translated version is shown where the file has one.
const QString kContentsTopic = QStringLiteral("Inhalt");
// Header prefix of a topic section, matched without regard to case; the topic's name is what lies
// between it and the closing bracket.
const QString kTopicHeader = QStringLiteral("[topic ");

} // namespace

// Everything is reset before the file is opened, so a failed load leaves no topics of an earlier
// file and IsLoaded false. The path is kept even then, so the not-found page can name it.
bool THelpFile::Load(const QString& path) {
    filePath = path;
    loaded = false;
    contexts.clear();
    topics.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    // Lines before the first header, and lines under an unknown header, fall in None and are
    // skipped.
    enum { None, Contexts, Topic } section = None;
    QString topic;
    QString body;
    // Stores the gathered body only when the section that ends is a topic; a topic name that
    // occurs twice keeps the later body, since QHash::insert replaces.
    auto finishTopic = [&] {
        if (section == Topic)
            topics.insert(topic, body);
        body.clear();
    };
    // Splitting on LF and dropping a trailing CR gives the same bodies for files with CR LF line
    // ends.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Any bracketed line, after trimming, ends the current section, whatever it says.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            finishTopic();
            if (trimmed.compare(QLatin1String("[contexts]"), Qt::CaseInsensitive) == 0) {
                section = Contexts;
            } else if (trimmed.startsWith(kTopicHeader, Qt::CaseInsensitive)) {
                section = Topic;
                // Example: "[topic Start:DE]" has 16 characters; mid(7, 16 - 7 - 1) takes the 8
                // between prefix and bracket, "Start:DE".
                topic = trimmed.mid(kTopicHeader.size(), trimmed.size() - kTopicHeader.size() - 1).trimmed();
            } else {
                section = None;
            }
            continue;
        }
        if (section == Contexts) {
            // A context line needs a number before the first '='. "12=Start" maps 12 to "Start"; a
            // line without '=', with nothing before it, or with no number there is skipped. A
            // repeated number keeps the later topic.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            bool ok = false;
            const int number = eq > 0 ? line.left(eq).trimmed().toInt(&ok) : 0;
            if (ok)
                contexts.insert(number, line.mid(eq + 1).trimmed());
        } else if (section == Topic) {
            // Body lines keep their indentation and blank lines, each closed by LF, since the body
            // is handed to the browser as HTML.
            body += line;
            body += QLatin1Char('\n');
        }
    }
    // The last topic has no header after it to store it.
    finishTopic();
    loaded = true;
    return true;
}

QString THelpFile::TopicOfContext(int context) const {
    return contexts.value(context);
}

// Example: "Start:DE" has n = 8, a colon at index 5 and two capitals after it, giving 3. A
// lower-case ":de", or a name of only ":DE", gives 0.
qsizetype LanguageSuffixLength(const QString& name) {
    const qsizetype n = name.size();
    const auto capital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return n > 3 && name[n - 3] == u':' && capital(name[n - 2]) && capital(name[n - 1]) ? 3 : 0;
}

// English names stay as they are, and a name that already ends in a language code is not
// translated again. "Start" with "FR" gives "Start:FR" only when the file has that topic.
QString THelpFile::Resolve(const QString& name, const QString& language) const {
    const QString translated = name + QLatin1Char(':') + language;
    if (language != QLatin1String("EN") && LanguageSuffixLength(name) == 0 && HasTopic(translated))
        return translated;
    return name;
}

// Any code other than "DE" gets the English words.
THelpTexts BuiltInHelpTexts(const QString& language) {
    if (language == QLatin1String("DE"))
        return {QStringLiteral("Zurück"), QStringLiteral("Inhalt"),
                QStringLiteral("Hilfethema nicht gefunden"),
                QStringLiteral("Die Hilfedatei %1 enthält das Thema „%2“ nicht."),
                QStringLiteral("Die Hilfedatei %1 wurde nicht gefunden (Thema „%2“).")};
    return {QStringLiteral("Back"), QStringLiteral("Contents"), QStringLiteral("Help topic not found"),
            QStringLiteral("The help file %1 has no topic \"%2\"."),
            QStringLiteral("The help file %1 was not found (topic \"%2\").")};
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    browser.setObjectName(QStringLiteral("helpBrowser"));
    // Topic links are resolved against the help file, not opened as URLs.
    browser.setOpenLinks(false);
    connect(&browser, &QTextBrowser::anchorClicked, this, &THelpWindow::linkClicked);

    btnBack.setObjectName(QStringLiteral("btnHelpBack"));
    // Back stays disabled until showPage has put a topic on the history.
    btnBack.setEnabled(false);
    connect(&btnBack, &QToolButton::clicked, this, &THelpWindow::goBack);
    btnContents.setObjectName(QStringLiteral("btnHelpContents"));
    // Contents is shown with remember set, so Back returns to the page it replaced.
    connect(&btnContents, &QToolButton::clicked, this, [this] { showPage(kContentsTopic, true); });

    buttonRow.addWidget(&btnBack);
    buttonRow.addWidget(&btnContents);
    buttonRow.addStretch();
    mainLayout.addLayout(&buttonRow);
    mainLayout.addWidget(&browser);
    setLayout(&mainLayout);
    applyButtonTexts();

    // A comfortable reading size in the font's own measure, so it suits every resolution.
    const QFontMetrics fm(font());
    // A hundred average characters by 36 lines; the screen's size only bounds this below.
    readingSize = QSize(fm.averageCharWidth() * 100, fm.lineSpacing() * 36);
    QSize size = readingSize;
    // Keeps the first size within nine tenths of the available screen.
    if (const QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
}

void THelpWindow::PlaceInside(const QRect& area, const QMargins& frame) {
    // Once placed, a window whose frame-included rectangle still lies inside the area keeps the
    // position and size the user gave it.
    if (placed && area.contains(geometry().marginsAdded(frame)))
        return;
    // A tenth of the area stays free around the window, so that it never covers the whole screen.
    const QSize room = area.size().shrunkBy(frame) * 9 / 10;
    const QSize size = readingSize.boundedTo(room);
    const QSize outer = size.grownBy(frame);
    // The frame's left and top are added because setGeometry takes the inner rectangle. Example:
    // an area 1000 wide and an outer width of 800 put the frame's left edge 100 from the area's
    // left. std::max keeps a window wider than the area at its left and top edges.
    setGeometry(QRect(QPoint(area.left() + std::max(0, (area.width() - outer.width()) / 2) + frame.left(),
                             area.top() + std::max(0, (area.height() - outer.height()) / 2) + frame.top()),
                      size));
    placed = true;
}

void THelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The requested topic is shown again without remember, so the history is unchanged and a new
// language picks that language's version.
void THelpWindow::SetHelp(const THelpFile& helpFile, const QString& code, const THelpTexts& words) {
    file = helpFile;
    language = code;
    texts = words;
    applyButtonTexts();
    if (!requestedTopic.isEmpty())
        showPage(requestedTopic, false);
}

void THelpWindow::ShowTopic(const QString& name) {
    showPage(name, true);
}

void THelpWindow::ShowContext(int context) {
    const QString topic = file.TopicOfContext(context);
    if (topic.isEmpty()) {
        // An unknown context shows the not-found page with the number, as "#17".
        showNotFound(QStringLiteral("#%1").arg(context));
        return;
    }
    showPage(topic, true);
}

void THelpWindow::showPage(const QString& requested, bool remember) {
    // Only a change of topic goes on the history, so clicking a link to the page on show does not
    // add a step for Back.
    if (remember && !requestedTopic.isEmpty() && requestedTopic != requested)
        history.append(requestedTopic);
    btnBack.setEnabled(!history.isEmpty());
    // Set before the lookup even when it fails, so a later SetHelp with another file retries the
    // same name.
    requestedTopic = requested;
    QString name = file.Resolve(requested, language);
    // A link to a translated page that the file lacks falls back to the English one.
    if (!file.HasTopic(name))
        name.chop(LanguageSuffixLength(name));
    if (!file.HasTopic(name)) {
        showNotFound(requested);
        return;
    }
    currentTopic = name;
    browser.setHtml(file.Body(name));
    const QString title = browser.documentTitle();
    // The title comes from the body's own <title> element, if it has one.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Lexarium") : title);
}

void THelpWindow::showNotFound(const QString& what) {
    currentTopic.clear();
    const QString& heading = texts.notFound;
    // The sentence depends on whether the file could be read at all: a missing topic or a missing
    // file.
    const QString& where = file.IsLoaded() ? texts.noSuchTopic : texts.noHelpFile;
    // The path and the name are escaped before they go into the HTML, so characters such as '<' in
    // them show as text.
    browser.setHtml(QStringLiteral("<title>%1</title><h2>%1</h2><p>%2</p>")
                        .arg(heading.toHtmlEscaped(), where.arg(Isolated(file.Path()).toHtmlEscaped(),
                                                                Isolated(what).toHtmlEscaped())));
    setWindowTitle(heading);
}

void THelpWindow::linkClicked(const QUrl& url) {
    // "topic:NAME" links give NAME as the URL's path. Links inside the page scroll to their
    // anchor; links with any other scheme do nothing, since the browser opens none itself.
    if (url.scheme() == QLatin1String("topic"))
        showPage(url.path(), true);
    else if (url.scheme().isEmpty() && url.hasFragment())
        browser.scrollToAnchor(url.fragment());
}

void THelpWindow::goBack() {
    if (history.isEmpty())
        return;
    const QString previous = history.takeLast();
    // Cleared so that showPage does not push the page being left back onto the history.
    requestedTopic.clear();
    showPage(previous, false);
    btnBack.setEnabled(!history.isEmpty());
}

// Called from the constructor and from SetHelp, so the buttons follow the words of the current
// language.
void THelpWindow::applyButtonTexts() {
    btnBack.setText(texts.back);
    btnContents.setText(texts.contents);
}
