#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// Small recurring database questions. Each routine runs one statement on its
// own query; none keeps state. Database errors reach the caller unchanged
// unless a routine says otherwise.

QString NomeEmpresa(double empresa);
// The current company's logo; a null image when there is none or it cannot be read.
QImage LogotipoEmpresa();
QString UsuarioAtual();
int EmpresaAtual();
// Table, columns and condition are constants of the calling code; only the
// key value comes from outside and it is bound.
QVariant BuscaValor(const QString &tabela, const QString &campoRetorno, const QString &campoChave,
                    const QVariant &valorChave, const QString &condicao = QString());
QVariant ValorConfiguracao(const QString &campo);
double ProximoSequencial(const QString &sequencia);
QDateTime DataHoraServidor();
void LimpaClausulaIn(int chave);
void GravaClausulaIn(int chave, const QVariant &valor);
QString NomeEstacao();
void SetarDataUtilizacaoLayout(const QString &databaseName, double idLayoutExp);
QString LerParametrosSessao();
QString HexParaTexto(const QByteArray &hex);
