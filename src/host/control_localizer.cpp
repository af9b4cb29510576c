/*
 * Loads translations into one table per language and looks keys up in the selected one. Loading
 * alone changes no text: setActive(true) is needed as well. An unknown language or key falls back
 * to the caller's built-in text.
 */
#include "host/control_localizer.h"

#include <QFile>

bool ControlLocalizer::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The old texts are dropped only once the file is open, so a failed load keeps them.
    m_languages.clear();
    m_texts.clear();
    // Sections are kept in file order, which QSettings would not preserve.
    QString section;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            if (!m_languages.contains(section))
                m_languages.append(section);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Blanks around the key go, but those after the equals sign stay: "Ok = Sim" stores " Sim"
        // under "Ok". Entries ahead of the first section are ignored, and a repeated key keeps its
        // last text.
        if (eq > 0 && !section.isEmpty())
            m_texts[section].insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return true;
}

void ControlLocalizer::setLanguageIndex(int index)
{
    m_index = qBound(0, index, qMax(0, int(m_languages.size()) - 1));
}

void ControlLocalizer::setLanguageName(const QString &name)
{
    m_index = int(m_languages.indexOf(name));
}

QString ControlLocalizer::language() const
{
    return m_languages.value(m_index);
}

QString ControlLocalizer::text(const QString &key, const QString &builtIn) const
{
    if (!m_active)
        return builtIn;
    return m_texts.value(language()).value(key, builtIn);
}
