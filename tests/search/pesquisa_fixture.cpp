#include "pesquisa_fixture.h"

#include "support/test_database.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTest>
#include <QDialog>
#include <QTableView>
#include <QTimer>

const QString PesquisaFixture::Produtos = QStringLiteral("select codigo, descricao, ativo from pesquisa.produto");

void PesquisaFixture::SetUpTestSuite()
{
    testsupport::Connection admin;
    admin.exec(QStringLiteral("drop schema if exists pesquisa cascade; create schema pesquisa"));
    admin.exec(QStringLiteral("create table pesquisa.produto (codigo numeric primary key, descricao varchar(60), "
                              "ativo numeric)"));
    admin.exec(QStringLiteral(
        "insert into pesquisa.produto values (1, 'PICANHA BOVINA', 1), (2, 'picanha suina', 1), "
        "(3, 'COSTELA BOVINA', 0), (4, 'Fraldinha', 1), (5, 'ACEM 50%', 1), (6, 'O''BRIEN', 0), "
        "(10, 'x'' or ''1''=''1', 1), (11, 'nota %''; drop table t; --', 1)"));
    admin.exec(QStringLiteral("create table pesquisa.t (n int); insert into pesquisa.t values (1)"));
}

void PesquisaFixture::SetUp()
{
    // Unqualified "t" of a hostile text would reach pesquisa.t.
    testsupport::exec(dataModule.hostConnection(), QStringLiteral("set search_path = pesquisa, public"));
}

Operador::Operador(QDialog &dialogo, std::function<void()> passos)
    : m_dialogo(dialogo), m_passos(std::move(passos)),
      m_recorder([this](const platform::OperatorDialog &dialog) -> int {
          if (dialog.kind != QLatin1String("search"))
              return dialog.defaultButton;
          QTimer::singleShot(0, &m_dialogo, [this] {
              // Keys reach the focused control only in the active window.
              QApplication::setActiveWindow(&m_dialogo);
              EXPECT_TRUE(QTest::qWaitForWindowActive(&m_dialogo));
              m_passos();
              if (m_dialogo.isVisible())
                  m_dialogo.reject();
          });
          return m_dialogo.exec();
      })
{
}

QList<platform::OperatorDialog> Operador::mensagens() const
{
    QList<platform::OperatorDialog> mensagens;
    for (const platform::OperatorDialog &dialog : m_recorder.dialogs) {
        if (dialog.kind != QLatin1String("search"))
            mensagens.append(dialog);
    }
    return mensagens;
}

QStringList ColunaDaGrade(const QTableView &grade, int coluna)
{
    QStringList textos;
    const QAbstractItemModel *modelo = grade.model();
    for (int linha = 0; linha < modelo->rowCount(); ++linha)
        textos.append(modelo->index(linha, coluna).data().toString());
    return textos;
}
