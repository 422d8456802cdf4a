#include "forms_common/formservices.h"

#include "core/errorreport.h"
#include "core/msgbox.h"
#include "core/programsettings.h"
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/values/dates.h"
#include "platform/values/money.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

namespace forms_common {

using platform::Money;
using platform::db::Database;
using platform::db::RecordSet;

namespace {

const char *const kDataChanged = "DataChanged";
const char *const kTracked = "pelikorChangeTracked";

// Kinds of data control.
enum class Kind {
    None, TextBox, Combo, ListBox, CheckBox, Image, MultiLine,
    WolNumber, WolDate, WolCombo, WolList, WolClick, WolMultiText,
};

bool classEndsWith(const QWidget *w, const char *name)
{
    const QByteArray cls(w->metaObject()->className());
    return cls == name || cls.endsWith(QByteArray("::") + name);
}

Kind kindOf(QWidget *w)
{
    // The data-bound controls first: they may be built on standard ones.
    static const std::pair<const char *, Kind> wol[] = {
        {"WolNumber", Kind::WolNumber}, {"WolDate", Kind::WolDate}, {"WolCombo", Kind::WolCombo},
        {"WolList", Kind::WolList},     {"WolClick", Kind::WolClick}, {"WolMultiText", Kind::WolMultiText},
    };
    for (const auto &[name, kind] : wol)
        if (classEndsWith(w, name))
            return kind;
    // Parts of a data-bound control are not controls of their own.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        for (const auto &entry : wol)
            if (classEndsWith(p, entry.first))
                return Kind::None;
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
    if (qobject_cast<QLabel *>(w) && w->objectName().startsWith(QLatin1String("img")))
        return Kind::Image;
    return Kind::None;
}

bool tracksChanges(Kind k)
{
    return k != Kind::None && k != Kind::ListBox;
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
    if (!w->property(kDataChanged).isValid())
        w->setProperty(kDataChanged, false);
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
        break;   // data-bound controls keep their own flag; images are set by the program
    }
}

QList<QWidget *> controlsOf(QWidget *form)
{
    return form ? form->findChildren<QWidget *>() : QList<QWidget *>();
}

QString polishNumber(double v)
{
    QLocale pl(QLocale::Polish, QLocale::Poland);
    pl.setNumberOptions(QLocale::OmitGroupSeparator);
    return pl.toString(v, 'g', 15);
}

// A whole number from the leading number of a text.
std::optional<qint64> leadingWhole(const QString &text)
{
    const QVariant v = platform::db::val(text);
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::fabs(d) > 1e15)
        return std::nullopt;
    return qint64(std::nearbyint(d));   // rounds half to even
}

} // namespace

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
        const QString time = iso.mid(11);
        if (date.isEmpty())
            return iso;
        return time.isEmpty() || time == QLatin1String("00:00:00") ? date : date + QLatin1Char(' ') + time;
    }
    if (type == QLatin1String("Double"))
        return polishNumber(value.toDouble());
    if (value.typeId() == QMetaType::Double)
        return polishNumber(value.toDouble());
    return value.toString();
}

QVariant RstToText(Database &db, const QString &table, const RecordSet &rs, const QString &field)
{
    try {
        const platform::db::FieldInfo *info = db.tableInfo(table).field(field);
        const QString type = info ? info->type : QString();
        return ValueToText(rs.value(field), type);
    } catch (...) {
        core::ErrorReport(QStringLiteral("RstToText(") + table + QLatin1Char('.') + field + QLatin1Char(')'));
        return {};
    }
}

QVariant TextToRst(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

bool RstCheck(Database &db, const Record &record, const QString &table)
{
    try {
        const platform::db::TableInfo &info = db.tableInfo(table.toLower());
        for (const auto &[name, value] : record) {
            const platform::db::FieldInfo *f = info.field(name);
            if (!f)
                throw core::ProgramError(core::blad::NieprawidlowyArgument,
                                         QStringLiteral("Tabela %1 nie ma pola %2.").arg(table, name));
            const QString label = (f->label.isEmpty() ? f->name : f->label).toUpper();
            const bool isNull = !value.isValid() || value.isNull();
            if (f->required && isNull) {
                core::MsgShow(core::MsgIcon::Information,
                              QStringLiteral("Wymagane jest wprowadzenie danych do pola [") + label
                                  + QStringLiteral("]. Wprowadź dane i spróbuj ponownie."));
                return false;
            }
            if (!isNull && value.typeId() == QMetaType::QString && value.toString().isEmpty()
                && !f->allowZeroLength) {
                core::MsgShow(core::MsgIcon::Information, QStringLiteral("Pole [") + label
                                  + QStringLiteral("] nie może być puste. Wprowadź dane i spróbuj ponownie."));
                return false;
            }
        }
        return true;
    } catch (...) {
        core::ErrorReport(QStringLiteral("RstCheck"));
        return false;
    }
}

bool RstCheck(Database &db, const RecordSet &rs, const QString &table)
{
    Record record;
    try {
        for (int i = 0; i < rs.fieldCount(); ++i)
            record.emplace_back(rs.fieldNames().at(i), rs.value(i));
    } catch (...) {
        core::ErrorReport(QStringLiteral("RstCheck"));
        return false;
    }
    return RstCheck(db, record, table);
}

void FormClear(QWidget *form)
{
    try {
        for (QWidget *w : controlsOf(form)) {
            switch (kindOf(w)) {
            case Kind::TextBox: static_cast<QLineEdit *>(w)->clear(); break;
            case Kind::Combo: {
                auto *c = static_cast<QComboBox *>(w);
                c->setCurrentIndex(-1);
                if (c->isEditable())
                    c->setEditText(QString());
                break;
            }
            case Kind::ListBox: static_cast<QListWidget *>(w)->setCurrentRow(-1); break;
            case Kind::CheckBox: static_cast<QCheckBox *>(w)->setChecked(false); break;
            case Kind::MultiLine:
                if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                    p->clear();
                else
                    static_cast<QTextEdit *>(w)->clear();
                break;
            case Kind::WolNumber:
            case Kind::WolCombo:
                w->setProperty("Value", QVariant());
                break;
            case Kind::WolDate:
            case Kind::WolMultiText:
                w->setProperty("Text", QString());
                break;
            case Kind::WolClick:
                w->setProperty("Value", QVariant());
                w->setProperty("Text", QString());
                break;
            case Kind::Image:
            case Kind::WolList:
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
    for (QWidget *w : controlsOf(form)) {
        const Kind kind = kindOf(w);
        if (!tracksChanges(kind))
            continue;
        track(w, kind);
        w->setProperty(kDataChanged, changed);
    }
}

bool FormDataChanged(QWidget *form)
{
    for (QWidget *w : controlsOf(form)) {
        const Kind kind = kindOf(w);
        if (!tracksChanges(kind))
            continue;
        track(w, kind);
        if (w->property(kDataChanged).toBool())
            return true;
    }
    return false;
}

QColor SystemColor(qint64 value)
{
    const quint32 v = quint32(value);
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

void ControlEnable(QWidget *control, bool enable)
{
    if (!control)
        return;
    if (qobject_cast<QCheckBox *>(control)) {
        control->setEnabled(enable);
        return;
    }
    control->setEnabled(enable);
    const QPalette app = QApplication::palette(control);
    QPalette p = control->palette();
    QColor back = app.color(QPalette::Active, QPalette::Base);
    if (!enable) {
        bool ok = false;
        const qint64 colour = core::KolorTla.trimmed().toLongLong(&ok);
        if (ok && colour != 1)
            back = SystemColor(colour);
    }
    const QColor text = app.color(QPalette::Active, QPalette::Text);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, g == QPalette::Disabled ? back : app.color(g, QPalette::Base));
        p.setColor(g, QPalette::Text, text);
    }
    control->setPalette(p);
    control->setFocusPolicy(enable ? Qt::StrongFocus : Qt::NoFocus);
}

QVariant RstNeighbourValue(RecordSet &rs, const QString &field)
{
    const int current = rs.position();
    QVariant result;
    try {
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
    try {
        rs.move(current);
    } catch (...) {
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
    if (point <= 0) {
        // No month before a point: nothing from an earlier period may stay.
        miesiac = 0;
        rok = 0;
        return;
    }
    const std::optional<qint64> m = leadingWhole(text.left(point));
    const std::optional<qint64> r = leadingWhole(text.mid(point + 1));
    if (m && *m >= 0 && *m <= 255)
        miesiac = quint8(*m);
    if (r && *r >= -32768 && *r <= 32767)
        rok = qint16(*r);
}

void PathSplit(const QString &path, QString &folder, QString &file)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    if (cut < 0) {
        folder = QString();
        file = path;
        return;
    }
    folder = path.left(cut);
    file = path.mid(cut + 1);
}

} // namespace forms_common
