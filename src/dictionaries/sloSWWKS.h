#pragma once

#include "dictionaries/slownikokno.h"

class QLineEdit;

namespace dictionaries {

// Accounting markers (swwks), kept per program code: the window shows, adds
// and deletes the markers of one code, which its opener sets with
// UstawProgram ("QX" cash documents, "BA" bank documents).
class sloSWWKS : public SlownikOkno {
    Q_OBJECT
public:
    explicit sloSWWKS(QWidget *parent = nullptr);

    // Restricts the window to the markers of `pIndprg` and names it `wTitle`
    // (unless empty). Pending changes are dropped without a question.
    void UstawProgram(const QString &pIndprg, const QString &wTitle);
    const QString &program() const { return m_program; }

    QLineEdit *txtIndwks = nullptr;
    QLineEdit *txtNazwa = nullptr;

protected:
    QString zrodloListy() const override;
    void pokazWiersz(const platform::db::RecordSet &rs) override;
    core::Record rekord() const override;
    QVariantList kluczZListy(const QVariant &kluczListy) const override;
    QVariant kluczListyDla(const QVariantList &klucz) const override;
    QVariantList kluczNowegoWpisu() const override;
    QString opisWiersza() const override;

private:
    QString m_program = QStringLiteral("PE");
};

} // namespace dictionaries
