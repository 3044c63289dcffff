#include "platform/qt/info_bundle.h"

#include <QFile>
#include <QXmlStreamReader>

namespace platform {

namespace {

// The top-level dictionary of an XML property list: strings, integers, reals and booleans;
// other values are left out. Empty when the text is not such a list.
QVariantMap parse(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != u"plist")
        return {};
    if (!reader.readNextStartElement() || reader.name() != u"dict")
        return {};
    QVariantMap result;
    QString key;
    bool haveKey = false;
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (name == u"key") {
            key = reader.readElementText();
            haveKey = true;
            continue;
        }
        if (!haveKey) {
            reader.skipCurrentElement();
            continue;
        }
        haveKey = false;
        if (name == u"string") {
            result.insert(key, reader.readElementText());
        } else if (name == u"integer") {
            bool ok = false;
            const qlonglong v = reader.readElementText().trimmed().toLongLong(&ok);
            if (ok)
                result.insert(key, v);
        } else if (name == u"real") {
            bool ok = false;
            const double v = reader.readElementText().trimmed().toDouble(&ok);
            if (ok)
                result.insert(key, v);
        } else if (name == u"true" || name == u"false") {
            result.insert(key, name == u"true");
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return {};
    return result;
}

} // namespace

InfoBundle::InfoBundle() {
    QFile file(QString::fromLatin1(resourcePath));
    if (file.open(QIODevice::ReadOnly))
        info_ = parse(file.readAll());
}

} // namespace platform
