#include "platform/Language.h"

#include <QtGlobal>

#include <clocale>
#include <cstring>
#include <langinfo.h>

// Qt takes all text as UTF-8 but writes the legacy window title (WM_NAME)
// through the C library's character set, so in a locale that is not UTF-8
// (the C locale of a fresh system) other programs read the title as
// mojibake; Qt 6.8 and later switch the characters to UTF-8 themselves, in
// four lines at every start. So the environment that Qt's locale comes from
// is made to say UTF-8 for the characters before Qt reads it; the user's
// language and formats stay as they are.
void useUtf8Characters()
{
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    QByteArray language = std::setlocale(LC_CTYPE, nullptr);
    for (const char separator : { '.', '@' }) {
        if (const qsizetype at = language.indexOf(separator); at >= 0)
            language.truncate(at);
    }
    const char* characters = std::setlocale(LC_CTYPE, (language + ".UTF-8").constData());
    if (!characters)
        characters = std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!characters)
        return;
    // LC_ALL would override LC_CTYPE: its value goes to each other category.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        for (const char* category : { "LC_COLLATE", "LC_MESSAGES", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER",
                 "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION" })
            qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_CTYPE", characters);
}

QString qtTranslationsAdvice()
{
    return QStringLiteral("install qt6-translations-l10n");
}
