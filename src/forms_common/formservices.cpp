/*
 * Serves data-entry forms from outside: clears their controls, sets and tests their change flags,
 * turns stored database values into display text, and moves the keyboard focus between fields and
 * tab pages. The routines for clearing and change flags share one list built by controlsOf, in
 * which a data-bound control answers for itself and a standard one keeps its flag in a dynamic
 * property. Standard controls are watched only once track has connected them, so FormDataTrack or
 * FormDataChangedSet has to run before the user types. The date check finds one bad date box,
 * brings its page forward and reports it.
 */
#include "forms_common/formservices.h"

#include "core/errorreport.h"
#include "core/programsettings.h"
#include "core/rozmowa.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/woldate.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"
#include "platform/values/numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <cmath>
#include <memory>

namespace forms_common {

using platform::Money;
using platform::db::Database;
using platform::db::RecordSet;

namespace {

const char *const kDataChanged = "DataChanged";
const char *const kTracked = "pelikorChangeTracked";

using platform::controls::DataControl;

// Kinds of standard control the routines know; the data-bound controls
// tell their own kind.
enum class Kind { None, TextBox, Combo, ListBox, CheckBox, Image, MultiLine };

Kind standardKind(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w)) {
        // The edit line of a combo box belongs to the combo.
        return qobject_cast<QComboBox *>(w->parentWidget()) ? Kind::None : Kind::TextBox;
    }
    if (qobject_cast<QComboBox *>(w))
        return Kind::Combo;
    if (qobject_cast<QListWidget *>(w))
        return Kind::ListBox;
    if (qobject_cast<QCheckBox *>(w))
        return Kind::CheckBox;
    if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
        return Kind::MultiLine;
    // A label counts as an image only through the "img" prefix of its objectName; other labels are
    // no controls here.
    if (qobject_cast<QLabel *>(w) && w->objectName().startsWith(QLatin1String("img")))
        return Kind::Image;
    return Kind::None;
}

// One control of a form: a data-bound control (data set) or a standard one.
struct Control {
    QWidget *widget = nullptr;
    DataControl *data = nullptr;
    Kind kind = Kind::None;
};

// The form's controls in the order they were created, nested ones (inside
// frames, tabs, panels) included. The parts of a control (the edit line of
// a combo, the box inside a box with a button) are not controls of their
// own, and separate windows owned by the form are not part of it.
void collect(QWidget *parent, QList<Control> &out)
{
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        // The data-bound test comes first and ends the walk on this branch, so the boxes inside
        // such a control are not listed a second time on their own.
        if (auto *data = dynamic_cast<DataControl *>(w)) {
            out.append({w, data, Kind::None});
            continue;
        }
        // A widget of no known kind is taken for a container and searched; a known one is listed
        // without looking inside it.
        const Kind kind = standardKind(w);
        if (kind != Kind::None)
            out.append({w, nullptr, kind});
        else
            collect(w, out);
    }
}

QList<Control> controlsOf(QWidget *form)
{
    QList<Control> out;
    if (form)
        collect(form, out);
    return out;
}

// Whether a control carries a change flag the form routines set and test:
// every standard kind but the list box, and the number, date, key combo,
// data list, button box and multi-line data controls.
bool tracksChanges(const Control &c)
{
    if (!c.data)
        return c.kind != Kind::ListBox;
    switch (c.data->controlKind()) {
    case DataControl::Kind::Number:
    case DataControl::Kind::Date:
    case DataControl::Kind::Combo:
    case DataControl::Kind::List:
    case DataControl::Kind::Click:
    case DataControl::Kind::MultiText:
        return true;
    default:
        return false;
    }
}

void markChanged(QWidget *w)
{
    w->setProperty(kDataChanged, true);
}

// Connects the user-edit signals of a standard control once.
void track(QWidget *w, Kind kind)
{
    if (w->property(kTracked).toBool())
        return;
    w->setProperty(kTracked, true);
    // The flag is created only when absent, so a value set before the signals were connected
    // survives.
    if (!w->property(kDataChanged).isValid())
        w->setProperty(kDataChanged, false);
    // textEdited, activated and clicked come from the user alone, so setText or setChecked in code
    // leaves the flag as it is. A combo must already be editable here for typing in it to be
    // watched.
    switch (kind) {
    case Kind::TextBox:
        QObject::connect(static_cast<QLineEdit *>(w), &QLineEdit::textEdited, w, [w] { markChanged(w); });
        break;
    case Kind::Combo: {
        auto *c = static_cast<QComboBox *>(w);
        QObject::connect(c, &QComboBox::activated, w, [w] { markChanged(w); });
        if (QLineEdit *edit = c->lineEdit())
            QObject::connect(edit, &QLineEdit::textEdited, w, [w] { markChanged(w); });
        break;
    }
    case Kind::CheckBox:
        QObject::connect(static_cast<QCheckBox *>(w), &QCheckBox::clicked, w, [w] { markChanged(w); });
        break;
    case Kind::MultiLine:
        // Only typing counts: a text set by the program arrives without focus.
        if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            QObject::connect(p, &QPlainTextEdit::textChanged, w, [w] { if (w->hasFocus()) markChanged(w); });
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            QObject::connect(t, &QTextEdit::textChanged, w, [w] { if (w->hasFocus()) markChanged(w); });
        break;
    default:
        break;   // images are set by the program
    }
}

bool isChanged(const Control &c)
{
    if (c.data)
        return c.data->isDataChanged();
    // A control met for the first time is connected here and, with no flag set before, reads as
    // unchanged; edits are seen from now on.
    track(c.widget, c.kind);
    return c.widget->property(kDataChanged).toBool();
}

void setChanged(const Control &c, bool changed)
{
    if (c.data) {
        c.data->setDataChanged(changed);
        return;
    }
    // Tracking comes first, so resetting a form to unchanged also starts the watch for the edits
    // that follow.
    track(c.widget, c.kind);
    c.widget->setProperty(kDataChanged, changed);
}

QString polishNumber(double v)
{
    // Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 gives "0,3". Without
    // group separators 1234.5 reads "1234,5".
    QLocale pl(QLocale::Polish, QLocale::Poland);
    pl.setNumberOptions(QLocale::OmitGroupSeparator);
    return pl.toString(v, 'g', 15);
}

} // namespace

// The type name of the column picks the branch, and an empty or unknown one falls through to the
// value's own kind at the end. Null gives an invalid QVariant instead of an empty text, and YesNo
// gives the number 1 or 0.
QVariant ValueToText(const QVariant &value, const QString &type)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (type == QLatin1String("Text") || type == QLatin1String("Binary"))
        return value;
    if (type == QLatin1String("YesNo"))
        return value.toLongLong() != 0 ? 1 : 0;
    if (type == QLatin1String("Currency")) {
        const Money m = Money::fromRaw(value.toLongLong());
        // The point has to stay until the zeros are cut, because it stops the loop: "100.0000"
        // shrinks to "100." and then to "100", while "12.5000" ends as "12,5".
        QString text = m.toPlainString(4);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (type == QLatin1String("Date") || type == QLatin1String("DateTime")) {
        const QString iso = value.toString();
        const QString date = platform::isoToShortDate(iso);
        // Position 11 lies behind a ten-character date and its separator. "2024-05-06 00:00:00"
        // shows the date alone, "2024-05-06 08:30:00" keeps its time, and a text that yields no
        // date is returned as stored.
        const QString time = iso.mid(11);
        if (date.isEmpty())
            return iso;
        return time.isEmpty() || time == QLatin1String("00:00:00") ? date : date + QLatin1Char(' ') + time;
    }
    if (type == QLatin1String("Double"))
        return polishNumber(value.toDouble());
    // Reached when the type name decided nothing: a double still gets its decimal comma, other
    // values use QVariant's own text.
    if (value.typeId() == QMetaType::Double)
        return polishNumber(value.toDouble());
    return value.toString();
}

QVariant RstToText(Database &db, const QString &table, const RecordSet &rs, const QString &field)
{
    try {
        // A field without column information passes an empty type, so ValueToText goes by the
        // value itself. An exception from the lookup or the read is reported and gives an empty
        // value, which lets the caller go on to the next field.
        const platform::db::FieldInfo *info = db.tableInfo(table).field(field);
        const QString type = info ? info->type : QString();
        return ValueToText(rs.value(field), type);
    } catch (...) {
        core::ErrorReport(QStringLiteral("RstToText(") + table + QLatin1Char('.') + field + QLatin1Char(')'));
        return {};
    }
}

void FormClear(QWidget *form)
{
    // The try spans the whole loop: after an exception the controls not yet reached keep their
    // contents.
    try {
        for (const Control &c : controlsOf(form)) {
            if (c.data) {
                c.data->clearData();
                continue;
            }
            QWidget *w = c.widget;
            switch (c.kind) {
            case Kind::TextBox: static_cast<QLineEdit *>(w)->clear(); break;
            case Kind::Combo: {
                auto *combo = static_cast<QComboBox *>(w);
                combo->setCurrentIndex(-1);
                // An editable combo can hold typed text while its index is already -1, and setting
                // -1 again would not remove it.
                if (combo->isEditable())
                    combo->setEditText(QString());
                break;
            }
            case Kind::ListBox: static_cast<QListWidget *>(w)->setCurrentRow(-1); break;
            case Kind::CheckBox: static_cast<QCheckBox *>(w)->setChecked(false); break;
            // Clearing a tracked multi-line box that has the focus can count as typing, so a reset
            // with FormDataChangedSet belongs after FormClear.
            case Kind::MultiLine:
                if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                    p->clear();
                else
                    static_cast<QTextEdit *>(w)->clear();
                break;
            case Kind::Image:
            case Kind::None:
                break;
            }
        }
    } catch (...) {
        core::ErrorReport(QStringLiteral("FormClear"));
    }
}

void FormDataChangedSet(QWidget *form, bool changed)
{
    for (const Control &c : controlsOf(form))
        if (tracksChanges(c))
            setChanged(c, changed);
}

void FormDataTrack(QWidget *form)
{
    // Only connects signals; flags that exist already keep their value.
    for (const Control &c : controlsOf(form))
        if (!c.data && tracksChanges(c))
            track(c.widget, c.kind);
}

bool FormDataChanged(QWidget *form)
{
    for (const Control &c : controlsOf(form))
        if (tracksChanges(c) && isChanged(c))
            return true;
    return false;
}

QColor SystemColor(qint64 value)
{
    const quint32 v = quint32(value);
    // With the top bit clear the value is a plain colour with red in the lowest byte: 255 is red,
    // 0xFF0000 is blue. With it set, the low byte picks a palette role. A negative number wraps to
    // the same bits, so -2147483633 becomes 0x8000000F and takes case 15.
    if (!(v & 0x80000000u))
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    const QPalette p = QApplication::palette();
    switch (v & 0xFF) {
    case 5: return p.color(QPalette::Active, QPalette::Base);              // window
    case 8: return p.color(QPalette::Active, QPalette::Text);              // window text
    case 13: return p.color(QPalette::Active, QPalette::Highlight);
    case 14: return p.color(QPalette::Active, QPalette::HighlightedText);
    case 15: return p.color(QPalette::Active, QPalette::Button);           // button face
    case 16: return p.color(QPalette::Active, QPalette::Dark);
    case 17: return p.color(QPalette::Disabled, QPalette::Text);           // grey text
    case 18: return p.color(QPalette::Active, QPalette::ButtonText);
    case 20: return p.color(QPalette::Active, QPalette::Light);
    case 21: return p.color(QPalette::Active, QPalette::Shadow);
    case 22: return p.color(QPalette::Active, QPalette::Midlight);
    case 23: return p.color(QPalette::Active, QPalette::ToolTipText);      // info text
    case 24: return p.color(QPalette::Active, QPalette::ToolTipBase);      // info background
    default: return p.color(QPalette::Active, QPalette::Window);
    }
}

void FokusNastepny(QWidget *po)
{
    if (!po)
        return;
    QWidget *okno = po->window();
    // The focus chain is a ring, so the walk ends on coming back to po, and the focus stays put
    // when no field fits. isVisibleTo(okno) also works before the window itself is shown, and it
    // skips fields on pages that are not current.
    for (QWidget *w = po->nextInFocusChain(); w && w != po; w = w->nextInFocusChain()) {
        // A page's tab is no field to fill, nor is a tab widget (which
        // hands its focus on to its tabs).
        QWidget *cel = w;
        while (cel->focusProxy())
            cel = cel->focusProxy();
        if (w->window() == okno && w != okno && w->isVisibleTo(okno) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QTabBar *>(cel)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

namespace {

// Event filter for a button: a printable key pressed on it moves the focus to the next field and
// is replayed there, so the user can type on without pressing Tab first.
class PisanieDalej : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        const QString tekst = ke->text();
        // Space stays with the button, which it presses, and combinations with Ctrl, Alt or Meta
        // stay free for shortcuts.
        if (tekst.isEmpty() || !tekst.at(0).isPrint() || tekst.at(0).isSpace()
            || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        auto *przycisk = static_cast<QWidget *>(o);
        FokusNastepny(przycisk);
        // FokusNastepny reports nothing back, so the window is asked where the focus went. If it
        // is still on the button, the key takes its normal way.
        QWidget *cel = przycisk->window()->focusWidget();
        if (!cel || cel == przycisk)
            return false;
        // The original event is still being delivered to the button, so the field gets a copy;
        // returning true then keeps the key from the button.
        const std::unique_ptr<QEvent> kopia(ke->clone());
        QCoreApplication::sendEvent(cel, kopia.get());
        return true;
    }
};

} // namespace

void PiszDalej(QWidget *przycisk)
{
    if (przycisk)
        przycisk->installEventFilter(new PisanieDalej(przycisk));
}

void ControlEnable(QWidget *control, bool enable)
{
    if (!control)
        return;
    // Check boxes keep their palette and focus policy; only the enabled state changes.
    if (qobject_cast<QCheckBox *>(control)) {
        control->setEnabled(enable);
        return;
    }
    control->setEnabled(enable);
    // Colours start from the application's palette for this kind of widget, not from the control's
    // own, which an earlier call may have changed. That is how enabling brings the normal look
    // back.
    const QPalette app = QApplication::palette(control);
    QPalette p = control->palette();
    QColor back = app.color(QPalette::Active, QPalette::Base);
    if (!enable) {
        bool ok = false;
        // KolorTla holds a number that SystemColor understands. A text that is no number, or the
        // value 1, leaves the normal background.
        const qint64 colour = core::KolorTla.trimmed().toLongLong(&ok);
        if (ok && colour != 1)
            back = SystemColor(colour);
    }
    const QColor text = app.color(QPalette::Active, QPalette::Text);
    // A list that only chooses shows its face in the button colour: a
    // disabled one takes the background colour there, as a box does.
    const bool lista = qobject_cast<QComboBox *>(control) && !static_cast<QComboBox *>(control)->isEditable();
    // The disabled group gets the active text colour too, so the contents of a locked box are not
    // dimmed.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, g == QPalette::Disabled ? back : app.color(g, QPalette::Base));
        p.setColor(g, QPalette::Text, text);
        if (lista) {
            p.setColor(g, QPalette::Button, g == QPalette::Disabled ? back : app.color(g, QPalette::Button));
            p.setColor(g, QPalette::ButtonText, app.color(QPalette::Active, QPalette::ButtonText));
        }
    }
    control->setPalette(p);
    // Enabling sets StrongFocus whatever policy the control had before; a disabled control cannot
    // be reached by Tab or click.
    control->setFocusPolicy(enable ? Qt::StrongFocus : Qt::NoFocus);
}

QVariant RstNeighbourValue(RecordSet &rs, const QString &field)
{
    const int current = rs.position();
    QVariant result;
    try {
        // Positions count from 0 and the next record is preferred. With 5 records, position 2
        // reads record 3, while position 4, the last, reads record 3 as well, from the other side.
        // A position just past the end reads the last record, and a single record has no
        // neighbour, so the result stays invalid.
        if (current + 1 < rs.recordCount()) {
            rs.move(current + 1);
            result = rs.value(field);
        } else if (current - 1 >= 0 && current - 1 < rs.recordCount()) {
            rs.move(current - 1);
            result = rs.value(field);
        }
    } catch (...) {
        result = QVariant();
    }
    // Going back has its own try, so it is attempted even after a failed read. A failure here is
    // only logged and the value found is still returned.
    try {
        rs.move(current);
    } catch (...) {
        core::ErrorLog(QStringLiteral("RstNeighbourValue"));
    }
    return result;
}

void OkresSplit(const QVariant &okres, quint8 &miesiac, qint16 &rok)
{
    if (!okres.isValid() || okres.isNull()) {
        miesiac = 0;
        rok = 0;
        return;
    }
    const QString text = okres.toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point <= 0)
        return;   // no month before a point: the outputs keep what they held
    // "5.2024" gives month 5 and year 2024. The ranges are those of quint8 and qint16, so the
    // casts lose nothing. A part without a result leaves its output alone, so the caller should
    // set both outputs beforehand.
    const std::optional<qint64> m = platform::roundToWhole(platform::db::val(text.left(point)), 0, 255);
    const std::optional<qint64> r = platform::roundToWhole(platform::db::val(text.mid(point + 1)), -32768, 32767);
    if (m)
        miesiac = quint8(*m);
    if (r)
        rok = qint16(*r);
}

void PathSplit(const QString &path, QString &folder, QString &file)
{
    // Either separator counts and the last one wins, appearing in neither part: "C:\dane/plik.txt"
    // gives "C:\dane" and "plik.txt", "C:\plik.txt" gives the folder "C:".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (cut < 0) {
        folder = QString();
        file = path;
        return;
    }
    folder = path.left(cut);
    file = path.mid(cut + 1);
}

// ---- date boxes -------------------------------------------------------------

namespace {

// Whether `w` shows in its window once the pages holding it are current (a
// tab widget's pages are the pages of a stacked widget).
bool widocznyNaStronie(const QWidget *w)
{
    // A stacked widget hides its pages except the current one, so a hidden direct child of such a
    // widget is forgiven. Anything else hidden on the way up means the field cannot be seen.
    for (const QWidget *c = w; c && !c->isWindow(); c = c->parentWidget())
        if (c->isHidden() && !qobject_cast<const QStackedWidget *>(c->parentWidget()))
            return false;
    return true;
}

// Makes the pages holding `w` current (through its tab widget, so the tab
// bar follows).
void pokazStrony(QWidget *w)
{
    // The climb goes on to the window, so a field on a page nested inside another page gets both
    // of them shown.
    for (QWidget *c = w; c && !c->isWindow(); c = c->parentWidget()) {
        auto *stos = qobject_cast<QStackedWidget *>(c->parentWidget());
        if (!stos)
            continue;
        if (auto *zakladki = qobject_cast<QTabWidget *>(stos->parentWidget()))
            zakladki->setCurrentWidget(c);
        else
            stos->setCurrentWidget(c);
    }
}

// The first field inside `w` that Tab stops at (shown, enabled).
QWidget *pierwszePole(QWidget *w)
{
    // Follows the Tab order instead of the order of creation and never returns w itself. isVisible
    // requires the page to be on screen, so it must be made current before this call.
    for (QWidget *c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain()) {
        if (!w->isAncestorOf(c))
            continue;
        if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy())
            return c;
    }
    return nullptr;
}

// Alt and a tab's letter: the tab bar shows the page, then the keys go in.
class KlawiszZakladki : public QObject {
public:
    explicit KlawiszZakladki(QTabWidget *zakladki) : QObject(zakladki), m_zakladki(zakladki) {}

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Shortcut || m_wlasne)
            return false;
        // While the bar handles its shortcut, another Shortcut event arriving here passes through
        // unfiltered.
        m_wlasne = true;
        // Calling event() directly goes past the event filters and switches the page at once, so
        // currentWidget below is already the new page. Returning its result tells Qt whether the
        // event is used up, and a page without a field leaves the focus on the tab bar.
        const bool przyjete = static_cast<QObject *>(o)->event(e);
        m_wlasne = false;
        if (przyjete && m_zakladki->currentWidget()) {
            QWidget *strona = m_zakladki->currentWidget();
            if (QWidget *pole = pierwszePole(strona))
                FokusPola(pole);
            else
                m_zakladki->tabBar()->setFocus(Qt::ShortcutFocusReason);
        }
        return przyjete;
    }

private:
    QTabWidget *m_zakladki;
    bool m_wlasne = false;
};

} // namespace

void FokusPola(QWidget *pole)
{
    if (!pole)
        return;
    // The pages come first, because pierwszePole accepts only fields that are visible.
    pokazStrony(pole);
    QWidget *cel = pole;
    // A page or frame passed as pole takes no Tab focus itself, so the first field inside it is
    // used; the same goes for a disabled widget. With nothing suitable inside, the focus does not
    // move.
    if (!pole->isEnabled() || !(pole->focusPolicy() & Qt::TabFocus))
        cel = pierwszePole(pole);
    if (cel && cel->isEnabled())
        cel->setFocus(Qt::OtherFocusReason);
}

void ZakladkiZKlawiszami(QTabWidget *zakladki)
{
    if (zakladki && zakladki->tabBar())
        zakladki->tabBar()->installEventFilter(new KlawiszZakladki(zakladki));
}

platform::controls::WolDate *DataBledna(QWidget *okno)
{
    if (!okno)
        return nullptr;
    const QWidget *window = okno->window();
    // findChildren also returns boxes in separate windows owned by okno, which the window test
    // drops. Disabled boxes are passed over, while boxes on pages behind the current one count.
    for (auto *box : okno->findChildren<platform::controls::WolDate *>())
        if (box->window() == window && box->isEnabled() && box->hasInvalidText() && widocznyNaStronie(box))
            return box;
    return nullptr;
}

QString NazwaPola(QWidget *pole)
{
    if (!pole)
        return {};
    QString nazwa = pole->accessibleName();
    // The accessible name wins; otherwise the label whose buddy is this field supplies the name,
    // and without one the result is empty.
    if (nazwa.trimmed().isEmpty()) {
        for (QLabel *l : pole->window()->findChildren<QLabel *>()) {
            if (l->buddy() == pole) {
                nazwa = l->text();
                // Drops the mnemonic mark and keeps a doubled one as a single sign: "&Data od:"
                // ends as "Data od", "A && B" as "A & B".
                nazwa.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
                break;
            }
        }
    }
    nazwa = nazwa.trimmed();
    if (nazwa.endsWith(QLatin1Char(':')))
        nazwa.chop(1);
    return nazwa.trimmed();
}

bool DatyPoprawne(QWidget *okno, core::Rozmowa &rozmowa)
{
    platform::controls::WolDate *box = DataBledna(okno);
    if (!box)
        return true;
    // The page must be current before the box can take the focus. Marking and selecting come
    // before the message, so the box it speaks of already stands out. One box is reported per
    // call, and a further bad one turns up only at the next check.
    pokazStrony(box);
    box->markInvalidText();
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    const QString pole = NazwaPola(box);
    rozmowa.komunikat(core::MessageBox::Warning, core::ProgramTytul(),
                      pole.isEmpty() ? box->invalidMessage()
                                     : QStringLiteral("Nieprawidłowa data w polu „%1”: %2.")
                                           .arg(pole, box->text().trimmed()));
    return false;
}

} // namespace forms_common
