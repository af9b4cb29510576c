#pragma once

#include <QString>

namespace db {
class Query;
}

// A dataset of the caller's form that the generator reopens after each label
// so the screen shows the new box. Used on the user-interface thread only.
class TConsultaTela {
public:
    virtual ~TConsultaTela() = default;

    virtual void Close() = 0;
    // Throws when the statement fails.
    virtual void Open() = 0;
    virtual bool IsEmpty() const = 0;
    // Text of a column of the current row; empty when there is no row.
    virtual QString valorTexto(const QString &campo) const = 0;
    // Moves to the first row whose column equals the value exactly.
    virtual bool Locate(const QString &campo, const QString &valor) = 0;
};

// The usual case: the form's dataset is a db::Query it keeps.
class TConsultaQuery : public TConsultaTela {
public:
    explicit TConsultaQuery(db::Query &query) : m_query(query) {}

    void Close() override;
    void Open() override;
    bool IsEmpty() const override;
    QString valorTexto(const QString &campo) const override;
    bool Locate(const QString &campo, const QString &valor) override;

private:
    db::Query &m_query;
};
