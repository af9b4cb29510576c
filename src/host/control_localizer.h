#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Translation of the grid and editor controls' own texts, loaded from an INI
// file with one section per language ("[Language]", then "key=text" lines).
class ControlLocalizer {
public:
    // Reads the file; false when it cannot be read.
    bool loadFromFile(const QString &path);
    QStringList languages() const { return m_languages; }
    // Selects a language by index; an index past the end selects the last one.
    void setLanguageIndex(int index);
    // Selects the file's language of that name; a language the file does not
    // define keeps the built-in texts.
    void setLanguageName(const QString &name);
    QString language() const;
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    // The translation of key, or the built-in text while inactive or missing.
    QString text(const QString &key, const QString &builtIn) const;

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts;
    int m_index = 0;  // -1: no language of the file
    bool m_active = false;
};
