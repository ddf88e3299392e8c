/*
 * Applies a language file's entries to a Qt form and its named children. ParseTranslationEntry
 * sorts each entry into a form property, a font family or size, a component property, or a table
 * column heading. The file property names Caption, Hint, Items, Lines and the four geometry parts
 * map to Qt calls; any other name falls back to a writable Qt property matched without regard to
 * case. FormTranslator holds the language index, folder and optional loaded file. apply falls back
 * to language 0 when the chosen language has no section for the form.
 */
#include "core/forms/FormTranslator.h"

#include "base/IniFile.h"
#include "base/TextCodec.h"
#include "core/CoreState.h"
#include "core/LanguageSil.h"
#include "core/TranslationEntry.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

namespace ir::core::forms {

namespace {

bool parseInt(std::string_view value, int& out) {
    std::int32_t v = 0;
    // On failure the output is left as it was.
    if (!ir::base::tryParseInt32(value, v)) return false;
    out = v;
    return true;
}

// A component's string: "#$D#$A" line breaks, written as Qt breaks lines.
QString componentText(std::string_view value) {
    QString text = toQString(ExpandLineBreaks(value));
    // Any CR LF pair left after expansion becomes the single LF that Qt breaks lines on.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QStringList listValue(std::string_view value) {
    QStringList list;
    for (const std::string& item : SplitListValue(value))
        list << toQString(item);
    return list;
}

bool is(std::string_view a, std::string_view b) {
    return ir::base::equalsIgnoreAsciiCase(a, b);
}

QObject* findComponent(QWidget* form, std::string_view name) {
    // Searches all descendants, without regard to case, for each entry. With two matching names,
    // the first in findChildren order wins.
    const QList<QObject*> children = form->findChildren<QObject*>();
    for (QObject* child : children)
        if (is(child->objectName().toStdString(), name)) return child;
    return nullptr;
}

// The tab widget a page belongs to (pages sit in the tab widget's stack).
QTabWidget* tabOwning(QWidget* page) {
    // A QTabWidget keeps its pages in an inner QStackedWidget. indexOf confirms that the page
    // belongs to that tab widget.
    QWidget* stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget*>(stack)) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

bool setCaption(QObject* obj, std::string_view value, bool isForm) {
    // The form's caption becomes its window title, without line-break expansion.
    if (isForm) {
        auto* form = qobject_cast<QWidget*>(obj);
        if (!form) return false;
        form->setWindowTitle(toQString(value));
        return true;
    }
    const QString text = componentText(value);
    if (auto* w = qobject_cast<QWidget*>(obj)) {
        // A tab page's caption is its tab text, so that case is checked before the widget-type
        // cases.
        if (QTabWidget* tabs = tabOwning(w)) {
            tabs->setTabText(tabs->indexOf(w), text);
            return true;
        }
    }
    if (auto* b = qobject_cast<QAbstractButton*>(obj))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(obj))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(obj))
        g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(obj))
        m->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(obj))
        a->setText(text);
    else
        return false;
    return true;
}

bool setItems(QObject* obj, std::string_view value) {
    const QStringList items = listValue(value);
    if (auto* combo = qobject_cast<QComboBox*>(obj)) {
        const int selected = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        // The old selection is kept only if still in range. With item 3 selected and two new
        // items, nothing is selected.
        combo->setCurrentIndex(selected < combo->count() ? selected : -1);
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(obj)) {
        const int selected = list->currentRow();
        list->clear();
        list->addItems(items);
        list->setCurrentRow(selected < list->count() ? selected : -1);
        return true;
    }
    return false;
}

bool setLines(QObject* obj, std::string_view value) {
    const QString text = listValue(value).join(QLatin1Char('\n'));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(obj))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(obj))
        rich->setPlainText(text);
    else
        return false;
    return true;
}

bool setGeometryPart(QObject* obj, std::string_view prop, std::string_view value) {
    auto* w = qobject_cast<QWidget*>(obj);
    int n = 0;
    // A bad number is still reported as handled when the widget exists, so the entry does not fall
    // through to other setters.
    if (!w || !parseInt(value, n)) return w != nullptr;
    if (is(prop, "Width"))
        w->resize(n, w->height());
    else if (is(prop, "Height"))
        w->resize(w->width(), n);
    else if (is(prop, "Left"))
        w->move(n, w->y());
    else
        w->move(w->x(), n);
    return true;
}

// A Qt property of that name (any case) set from the text by the property's kind; false when
// there is no writable property of that name or of a kind the files can carry.
bool setQtProperty(QObject* obj, std::string_view prop, std::string_view value, bool isForm) {
    const QMetaObject* meta = obj->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        QMetaProperty p = meta->property(i);
        if (!is(p.name(), prop)) continue;
        // The first name match decides the result: a read-only property ends the search with
        // false.
        if (!p.isWritable()) return false;
        switch (p.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            int n = 0;
            // A bad number is passed over; the property is still the one the entry meant.
            if (parseInt(value, n)) p.write(obj, n);
            return true;
        }
        case QMetaType::QString:
            // Form strings are taken as they are; component strings get line-break expansion.
            p.write(obj, isForm ? toQString(value) : componentText(value));
            return true;
        case QMetaType::QStringList:
            p.write(obj, listValue(value));
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool setProperty(QObject* obj, std::string_view prop, std::string_view value, bool isForm) {
    if (is(prop, "Caption")) return setCaption(obj, value, isForm);
    // Hint maps to the Qt tool tip.
    if (is(prop, "Hint")) return setQtProperty(obj, "toolTip", value, isForm);
    if (is(prop, "Items")) return setItems(obj, value);
    if (is(prop, "Lines")) return setLines(obj, value);
    if (is(prop, "Width") || is(prop, "Height") || is(prop, "Left") || is(prop, "Top"))
        return setGeometryPart(obj, prop, value);
    return setQtProperty(obj, prop, value, isForm);
}

void setFontFamily(QWidget* form, const QString& family) {
    QFont font = form->font();
    font.setFamily(family);
    form->setFont(font);
    // Components with a font of their own do not follow the form's.
    const QList<QWidget*> widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Children without their own font already inherit the form's, so only the others need the
        // family set.
        if (!w->testAttribute(Qt::WA_SetFont)) continue;
        QFont own = w->font();
        own.setFamily(family);
        w->setFont(own);
    }
}

void setColumnHeading(QObject* obj, int column, std::string_view value) {
    if (auto* table = qobject_cast<QTableWidget*>(obj)) {
        // A heading past the table's column count is ignored. A QTableView takes it through its
        // model, which may refuse it.
        if (column >= table->columnCount()) return;
        if (QTableWidgetItem* item = table->horizontalHeaderItem(column))
            item->setText(toQString(value));
        else
            table->setHorizontalHeaderItem(column, new QTableWidgetItem(toQString(value)));
    } else if (auto* view = qobject_cast<QTableView*>(obj); view && view->model()) {
        view->model()->setHeaderData(column, Qt::Horizontal, toQString(value));
    }
}

} // namespace

FormTranslator::FormTranslator(QWidget* owner) : owner_(owner) {}

void FormTranslator::setLanguage(std::int32_t index) {
    // Setting the current index again applies nothing.
    if (index == languageIndex) return;
    languageIndex = index;
    apply();
}

void FormTranslator::applyEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    for (const auto& [name, value] : entries)
        applyEntry(name, value);
}

std::shared_ptr<const LanguageSil> FormTranslator::file() const {
    // Without a loaded file, each call opens a new LanguageSil from folder.
    return languageFile ? languageFile : std::make_shared<const LanguageSil>(folder);
}

void FormTranslator::apply() {
    if (!owner_) return;
    const auto sil = file();
    if (!sil->exists()) return;
    const std::string form = owner_->objectName().toStdString();
    const auto entries = sil->SectionEntries(languageIndex, form);
    // An empty section falls back to language 0, but language 0 itself is never retried.
    if (!entries.empty() || languageIndex == 0)
        applyEntries(entries);
    else
        applyDefault();
}

void FormTranslator::applyDefault() {
    if (!owner_) return;
    const auto sil = file();
    if (sil->exists()) applyEntries(sil->SectionEntries(0, owner_->objectName().toStdString()));
}

void FormTranslator::applyEntry(std::string_view name, std::string_view value) {
    if (!owner_) return;
    const TranslationEntry e = ParseTranslationEntry(name, value);
    switch (e.kind) {
    case TranslationEntry::Kind::FormProperty:
        setProperty(owner_, e.property, e.value, true);
        break;
    case TranslationEntry::Kind::FontName:
        setFontFamily(owner_, toQString(e.value));
        break;
    case TranslationEntry::Kind::FontSize: {
        int size = 0;
        // Only a positive size is applied, and only to the form's font; children follow unless
        // they set their own font.
        if (parseInt(e.value, size) && size > 0) {
            QFont font = owner_->font();
            font.setPointSize(size);
            owner_->setFont(font);
        }
        break;
    }
    case TranslationEntry::Kind::ComponentProperty: {
        QObject* component = findComponent(owner_, e.component);
        // When the property setters reject an entry, a numeric value with a column on a QTableView
        // is taken as that column's width: column 2 with "80" sets width 80.
        if (!component || setProperty(component, e.property, e.value, false)) break;
        int width = 0;
        if (auto* view = qobject_cast<QTableView*>(component);
            view && e.column >= 0 && parseInt(e.value, width))
            view->setColumnWidth(e.column, width);
        break;
    }
    case TranslationEntry::Kind::ColumnHeading:
        // An unknown component name is ignored.
        if (QObject* component = findComponent(owner_, e.component))
            setColumnHeading(component, e.column, e.value);
        break;
    case TranslationEntry::Kind::None:
        break;
    }
}

void FormTranslator::loadLanguageNamesIn(std::int32_t n) {
    // Goes through file(), so it uses the loaded file when one is set.
    languages = file()->LoadLanguageNamesIn(n);
}

void translateForm(QWidget* form, const CoreState& core) {
    // The form's labels show whatever they are given as it is: a text from a file, the web
    // service or the user is never read as markup.
    plainTextLabels(form);
    // A short-lived translator: it applies once and is discarded.
    FormTranslator lang(form);
    lang.folder = core.AppPath;
    lang.languageFile = LanguageSilOf(core);
    const std::int32_t index = core.LangIndex;
    // Core language indexes 0 and 1 both select language 0; 2 selects 1.
    lang.setLanguage(index == 0 ? 0 : index - 1);
}

} // namespace ir::core::forms
