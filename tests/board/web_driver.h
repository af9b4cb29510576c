#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's headless Chromium driven through chromedriver (the WebDriver
// protocol over loopback HTTP): pages are opened, their DOM read after their
// scripts ran, and screenshots taken, as a person's browser would show them.
class WebDriver {
public:
    WebDriver();
    ~WebDriver();
    WebDriver(const WebDriver &) = delete;
    WebDriver &operator=(const WebDriver &) = delete;

    // Empty when the browser runs; otherwise why not.
    QString failure() const { return m_failure; }

    void open(const QString &url);
    // Runs `script` (a function body; `return` gives the value, `arguments`
    // holds `args`) in the page.
    QJsonValue run(const QString &script, const QJsonArray &args = {});
    // The page's viewport in CSS pixels, as a screen of that size shows it.
    void setViewport(int width, int height);
    QByteArray screenshotPng();

private:
    QJsonValue call(const QByteArray &method, const QString &path, const QJsonObject &body = {});

    QTemporaryDir m_profile;
    QProcess m_driver;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    QString m_session;
    QString m_failure;
};
