/*
 * Reads an ISDOC e-invoice, given as plain XML or as a ZIP archive (ISDOCX), and returns either
 * the invoice or a Czech message saying why it is refused. readFile sniffs the bytes and hands
 * them to readArchive, which takes the single .isdoc entry in the archive's root, or to readXml.
 * readXml parses with libxml2 and stops on any DOCTYPE or entity declaration, checks the root
 * element and its namespace, and validates against the schema compiled into the program. Only then
 * are the needed fields copied out of the tree. Each of the three entry points bounds the bytes by
 * kMaxUnpacked, and libxml2's global set-up runs once per process.
 */
#include "receipt/isdoc.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace {
constexpr char kNamespace[] = "http://isdoc.cz/namespace/2013";
// Integer division: a limit that is not a whole number of megabytes is shown rounded down.
const QString kMegabytes = QString::number(isdoc::kMaxUnpacked / (1024 * 1024));

#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError *;
#else
using XmlErrorArg = xmlError *;
#endif

// Success is told by the optional, not by the message, since a success carries an empty message.
IsdocResult refused(const QString &message) {
    return {std::nullopt, message};
}

QString tooBig() {
    return QStringLiteral("Soubor je větší než %1 MB; nepřijímá se.").arg(kMegabytes);
}

// ---- libxml2 set-up -------------------------------------------------------------------------

// Nothing but the given bytes is ever read: no DTD, no entity, no schema named by the document.
xmlParserInputPtr loadNothing(const char *, const char *, xmlParserCtxtPtr) {
    return nullptr;
}

void ignoreGeneric(void *, const char *, ...) {}
void ignoreStructured(void *, XmlErrorArg) {}

void initLibxml() {
    static std::once_flag once;
    // call_once runs the set-up a single time even when two threads read their first invoice at
    // once.
    std::call_once(once, [] {
        xmlInitParser();
        // process-wide; libxml2 is used for these invoices only, and the schema comes from memory
        xmlSetExternalEntityLoader(loadNothing);
    });
}

// Keeps libxml2's messages that have no context of ours off stderr while we work (per thread).
class QuietErrors {
public:
    // The current handlers are saved here and put back on destruction, so nested instances
    // (readXml and the schema load both make one) unwind in order back to the caller's handlers.
    QuietErrors()
        : generic(xmlGenericError), genericContext(xmlGenericErrorContext), structured(xmlStructuredError),
          structuredContext(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(nullptr, ignoreGeneric);
        xmlSetStructuredErrorFunc(nullptr, ignoreStructured);
    }
    ~QuietErrors() {
        xmlSetGenericErrorFunc(genericContext, generic);
        xmlSetStructuredErrorFunc(structuredContext, structured);
    }
    // Copying is deleted so the saved handlers are restored exactly once.
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;

private:
    xmlGenericErrorFunc generic;
    void *genericContext;
    xmlStructuredErrorFunc structured;
    void *structuredContext;
};

// The schema, parsed once per process from the copy compiled into the program.
class Schema {
public:
    // On any failure schema stays null; as the object is a function-local static the load is not
    // retried, and validate() reports the failure on every call.
    Schema() {
        QFile file(QStringLiteral(":/isdoc/isdoc-invoice-6.0.2.xsd"));
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray text = file.readAll();
        QuietErrors quiet;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(text.constData(), int(text.size()));
        if (!parser) return;
        // Errors in the compiled-in schema are dropped here; a failed parse shows only as a null
        // schema.
        xmlSchemaSetParserStructuredErrors(parser, ignoreStructured, nullptr);
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    ~Schema() {
        if (schema) xmlSchemaFree(schema);
    }
    Schema(const Schema &) = delete;
    Schema &operator=(const Schema &) = delete;
    xmlSchemaPtr schema = nullptr;
};

xmlSchemaPtr isdocSchema() {
    // Built on the first call, thread-safe by the language's rule for local statics, and freed at
    // exit.
    static const Schema loaded;
    return loaded.schema;
}

// ---- messages -------------------------------------------------------------------------------

struct FirstError {
    bool set = false;
    long line = 0;
    QString text;

    void take(XmlErrorArg e) {
        // Only the first error of level ERROR or above is kept; warnings and later errors are
        // ignored, so the message names the earliest problem.
        if (set || !e || e->level < XML_ERR_ERROR) return;
        set = true;
        line = e->line;
        // a node's line is kept in full only through xmlGetLineNo (past 65535)
        if (e->node && static_cast<xmlNodePtr>(e->node)->type == XML_ELEMENT_NODE) {
            const long nodeLine = xmlGetLineNo(static_cast<xmlNodePtr>(e->node));
            if (nodeLine > 0) line = nodeLine;
        }
        text = QString::fromUtf8(e->message ? e->message : "").trimmed();
    }
};

QString czechQuoted(QString value) {
    // A value longer than 60 characters is cut to 60 with an ellipsis, so a long value cannot
    // swamp the message.
    if (value.size() > 60) value = value.left(60) + QStringLiteral("…");
    return QStringLiteral("„") + value + QStringLiteral("“");
}

// "'1', '2', '3'" or "{ns}A, {ns}B" → "1, 2, 3" / "A, B"
QString plainList(QString list) {
    list.remove(QLatin1Char('\''));
    return list.trimmed();
}

QString expectedElements(const QString &list) {
    // A comma means several names, so the wording asks for one of them; a single name is asked for
    // directly.
    const QString names = plainList(list);
    return names.contains(QLatin1Char(',')) ? QStringLiteral("jeden z prvků ") + names
                                            : QStringLiteral("prvek ") + names;
}

// what an invalid value should have been, by the schema type libxml2 names
QString typeDemand(const QString &type) {
    // The cut at ':' comes before the cut at '}' because a namespace in braces may itself contain
    // ':'; both "xs:decimal" and "{ns}AmountType" end up as the bare type name.
    const QString local = type.section(QLatin1Char(':'), -1).section(QLatin1Char('}'), -1);
    static const QStringList numbers{QStringLiteral("decimal"),         QStringLiteral("AmountType"),
                                     QStringLiteral("PercentType"),     QStringLiteral("CurrRateType"),
                                     QStringLiteral("RefCurrRateType"), QStringLiteral("QuantityType"),
                                     QStringLiteral("double"),          QStringLiteral("float")};
    static const QStringList integers{
        QStringLiteral("integer"), QStringLiteral("int"), QStringLiteral("DocumentTypeType"),
        QStringLiteral("VATCalculationMethodType"), QStringLiteral("PaymentMeansCodeType")};
    static const QStringList booleans{QStringLiteral("boolean"), QStringLiteral("BooleanType"),
                                      QStringLiteral("VATApplicableType"), QStringLiteral("EgovFlagType")};
    // The lists are tried in order; a name in none of them that is not a date or URI falls back to
    // naming the type itself.
    if (numbers.contains(local)) return QStringLiteral("není číslo");
    if (integers.contains(local)) return QStringLiteral("není celé číslo");
    if (booleans.contains(local)) return QStringLiteral("není true ani false");
    if (local == QLatin1String("date") || local.endsWith(QLatin1String("DateType")))
        return QStringLiteral("není datum ve tvaru RRRR-MM-DD");
    if (local == QLatin1String("anyURI")) return QStringLiteral("není platný odkaz (URI)");
    return QStringLiteral("neodpovídá typu %1").arg(local);
}

QRegularExpression rx(const char *pattern) {
    // DotMatchesEverything lets the (.*) groups match messages that span several lines.
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::DotMatchesEverythingOption);
}

// libxml2's schema message in Czech; an uncommon one keeps its own words.
QString schemaText(QString raw) {
    // The ISDOC namespace is stripped first so element and type names in the message appear bare,
    // e.g. "{ns}ID" becomes "ID".
    raw.remove(QLatin1Char('{') + QLatin1String(kNamespace) + QLatin1Char('}'));
    static const QRegularExpression head = rx("^Element '([^']*)'(?:, attribute '([^']*)')?: (.*)$");
    const QRegularExpressionMatch h = head.match(raw);
    // A message that does not start with an element name is returned unchanged.
    if (!h.hasMatch()) return raw;
    const QString element = h.captured(1), attribute = h.captured(2), rest = h.captured(3).trimmed();
    // "prvku X" or "atributu A prvku X"
    const QString of = attribute.isEmpty() ? QStringLiteral("prvku ") + element
                                           : QStringLiteral("atributu %1 prvku %2").arg(attribute, element);

    // Each pattern is static, so it is compiled once per process.
    static const QRegularExpression missing =
        rx("^Missing child element\\(s\\)\\. Expected is (?:one of )?\\( (.*) \\)\\.$");
    static const QRegularExpression unexpected =
        rx("^This element is not expected\\. Expected is (?:one of )?\\( (.*) \\)\\.$");
    static const QRegularExpression unexpectedAlone = rx("^This element is not expected\\.$");
    static const QRegularExpression badValue =
        rx("^'(.*)' is not a valid value of the (?:local )?(?:atomic|list|union) type '([^']*)'\\.$");
    static const QRegularExpression enumeration =
        rx("^\\[facet 'enumeration'\\] The value '(.*)' is not an element of the set \\{(.*)\\}\\.$");
    static const QRegularExpression pattern =
        rx("^\\[facet 'pattern'\\] The value '(.*)' is not accepted by the pattern '(.*)'\\.$");
    static const QRegularExpression length =
        rx("^\\[facet 'length'\\] The value (?:'(.*)' )?has a length of "
           "'\\d+'; this differs from the allowed length of '(\\d+)'\\.$");
    static const QRegularExpression maxLength =
        rx("^\\[facet 'maxLength'\\] The value (?:'.*' )?has a length of '\\d+'; this exceeds the allowed "
           "maximum length of '(\\d+)'\\.$");
    static const QRegularExpression requiredAttribute =
        rx("^The attribute '([^']*)' is required but missing\\.$");
    static const QRegularExpression strayAttribute = rx("^The attribute '([^']*)' is not allowed\\.$");
    static const QRegularExpression text =
        rx("^Character content other than whitespace is not allowed because the content type is "
           "'element-only'\\.$");
    static const QRegularExpression children = rx("^Element content is not allowed, because the content type "
                                                  "is (?:a simple type definition|empty)\\.$");
    static const QRegularExpression duplicate =
        rx("^Duplicate key-sequence \\[(.*)\\] in (?:key|unique) identity-constraint '[^']*'\\.$");
    static const QRegularExpression dangling =
        rx("^No match found for key-sequence \\[(.*)\\] of keyref '[^']*'\\.$");

    // Patterns are tried in order and the first match wins; a message that fits none is returned
    // with only the namespace removed.
    QRegularExpressionMatch m;
    if ((m = missing.match(rest)).hasMatch())
        return QStringLiteral("v prvku %1 chybí %2.").arg(element, expectedElements(m.captured(1)));
    if ((m = unexpected.match(rest)).hasMatch())
        return QStringLiteral("místo prvku %1 se očekává %2.").arg(element, expectedElements(m.captured(1)));
    if (unexpectedAlone.match(rest).hasMatch()) return QStringLiteral("prvek %1 sem nepatří.").arg(element);
    if ((m = badValue.match(rest)).hasMatch())
        return QStringLiteral("hodnota %1 %2 %3.")
            .arg(czechQuoted(m.captured(1)), of, typeDemand(m.captured(2)));
    if ((m = enumeration.match(rest)).hasMatch())
        return QStringLiteral("hodnota %1 %2 není povolena (povolené hodnoty: %3).")
            .arg(czechQuoted(m.captured(1)), of, plainList(m.captured(2)));
    if ((m = pattern.match(rest)).hasMatch())
        return QStringLiteral("hodnota %1 %2 nemá předepsaný tvar (%3).")
            .arg(czechQuoted(m.captured(1)), of, m.captured(2));
    if ((m = length.match(rest)).hasMatch()) {
        // libxml2 may leave the value out of the length message; then neither the quoted value nor
        // its trailing space is printed.
        const QString value = m.capturedLength(1) ? czechQuoted(m.captured(1)) + QLatin1Char(' ') : QString();
        return QStringLiteral("hodnota %1%2 má nesprávnou délku, předepsaná délka je %3.")
            .arg(value, of, m.captured(2));
    }
    if ((m = maxLength.match(rest)).hasMatch())
        return QStringLiteral("hodnota %1 je delší, než schéma dovoluje (nejvýše %2).")
            .arg(of, m.captured(1));
    if ((m = requiredAttribute.match(rest)).hasMatch())
        return QStringLiteral("prvku %1 chybí povinný atribut %2.").arg(element, m.captured(1));
    if ((m = strayAttribute.match(rest)).hasMatch())
        return QStringLiteral("prvek %1 nesmí mít atribut %2.").arg(element, m.captured(1));
    if (text.match(rest).hasMatch())
        return QStringLiteral("prvek %1 smí obsahovat jen další prvky, ne text.").arg(element);
    if (children.match(rest).hasMatch())
        return QStringLiteral("prvek %1 nesmí obsahovat další prvky.").arg(element);
    if ((m = duplicate.match(rest)).hasMatch())
        return QStringLiteral("hodnota %1 v prvku %2 se opakuje, musí být jedinečná.")
            .arg(czechQuoted(plainList(m.captured(1))), element);
    if ((m = dangling.match(rest)).hasMatch())
        return QStringLiteral("odkaz %1 v prvku %2 nemá cíl.")
            .arg(czechQuoted(plainList(m.captured(1))), element);
    return raw;
}

// ---- parsing --------------------------------------------------------------------------------

struct ParseState {
    // Checked by parse() before any error, so such a file gets its own message rather than a
    // generic XML one.
    bool doctype = false; // a DOCTYPE or an entity declaration: refused before anything expands
    FirstError error;
};

ParseState &stateOf(void *context) {
    // Treats the callbacks' first argument as the parser context, whose _private points at the
    // ParseState that parse() sets before parsing.
    return *static_cast<ParseState *>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void onDoctype(void *context, const xmlChar *, const xmlChar *, const xmlChar *) {
    // Stopping at the declaration itself means no entity is defined or expanded before the
    // document is refused.
    stateOf(context).doctype = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void onEntityDecl(void *context, const xmlChar *, int, const xmlChar *, const xmlChar *, xmlChar *) {
    stateOf(context).doctype = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void onParseError(void *context, XmlErrorArg e) {
    stateOf(context).error.take(e);
}

void onSchemaError(void *first, XmlErrorArg e) {
    static_cast<FirstError *>(first)->take(e);
}

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// The document's tree, or the reason it is refused.
Doc parse(const QByteArray &xml, QString &error) {
    // The size has already been bounded by readXml's check against kMaxUnpacked.
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(xml.constData(), int(xml.size()));
    if (!context) {
        error = QStringLiteral("Soubor nelze zpracovat (nedostatek paměti).");
        return {};
    }
    // no NOENT and no DTDLOAD: entities are never substituted nor a DTD fetched
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_NOCDATA |
                                   XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
    // The state lives on the stack; the context that points at it is freed before this function
    // returns.
    ParseState state;
    context->_private = &state;
    context->sax->internalSubset = onDoctype;
    context->sax->externalSubset = onDoctype;
    context->sax->entityDecl = onEntityDecl;
    context->sax->serror = onParseError;
    xmlParseDocument(context);
    // Doc takes the tree, so it is freed on every return path below, and the context no longer
    // refers to it.
    Doc doc(context->myDoc);
    context->myDoc = nullptr;
    const bool wellFormed = context->wellFormed;
    // The copy is read only before xmlFreeParserCtxt below.
    const xmlError last = context->lastError;
    // Fallback for a malformed document whose error never reached serror, taking line and message
    // from the context's last error.
    if (!state.error.set && !wellFormed) {
        state.error.set = true;
        state.error.line = last.line;
        state.error.text = QString::fromUtf8(last.message ? last.message : "").trimmed();
    }
    xmlFreeParserCtxt(context);

    // Tested first, so a parse stopped by a declaration reports the declaration rather than
    // whatever error the stop left behind.
    if (state.doctype) {
        error = QStringLiteral("Soubor obsahuje definici typu dokumentu nebo entity; takový soubor se z "
                               "bezpečnostních důvodů nepřijímá.");
        return {};
    }
    if (state.error.set || !doc) {
        QString text = state.error.text;
        // The final dot is chopped because the text goes inside parentheses: "Premature end of
        // data." shows as "(řádek 3: Premature end of data)".
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        error = text.isEmpty() ? QStringLiteral("Soubor není platný dokument XML.")
                               : QStringLiteral("Soubor není platný dokument XML (řádek %1: %2).")
                                     .arg(state.error.line)
                                     .arg(text);
        return {};
    }
    return doc;
}

// An empty string means the root is Invoice in the ISDOC namespace; otherwise the message names
// what was found.
QString checkRoot(const xmlNode *root) {
    if (!root) return QStringLiteral("Soubor není faktura ISDOC: neobsahuje žádný prvek.");
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(root->name));
    // The name is checked apart from the namespace so the message can tell a wrong element from
    // the right element in a wrong or missing namespace.
    if (name != QLatin1String("Invoice"))
        return QStringLiteral("Soubor není faktura ISDOC: kořenový prvek je „%1“ místo „Invoice“.").arg(name);
    if (!root->ns || !root->ns->href)
        return QStringLiteral(
                   "Soubor není faktura ISDOC: kořenový prvek Invoice nepatří do jmenného prostoru "
                   "ISDOC (%1).")
            .arg(QLatin1String(kNamespace));
    if (!xmlStrEqual(root->ns->href, reinterpret_cast<const xmlChar *>(kNamespace)))
        return QStringLiteral("Soubor není faktura ISDOC: kořenový prvek Invoice patří do jmenného prostoru "
                              "„%1“, ne do jmenného prostoru ISDOC 6 (%2).")
            .arg(QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href)),
                 QLatin1String(kNamespace));
    return {};
}

QString validate(xmlDocPtr doc) {
    const xmlSchemaPtr schema = isdocSchema();
    if (!schema) return QStringLiteral("Schéma ISDOC se nepodařilo načíst; faktury nelze ověřit.");
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    if (!context) return QStringLiteral("Fakturu nelze ověřit (nedostatek paměti).");
    FirstError first;
    xmlSchemaSetValidStructuredErrors(context, onSchemaError, &first);
    // rc is 0 for a valid document, positive when it breaks the schema and negative on an internal
    // error.
    const int rc = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    if (rc == 0) return {};
    if (rc < 0 || !first.set)
        return QStringLiteral("Fakturu se nepodařilo ověřit podle schématu ISDOC 6.0.2.");
    QString text = schemaText(first.text);
    // Ensures exactly one closing dot whether or not schemaText's text had one.
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return QStringLiteral("Faktura neodpovídá schématu ISDOC 6.0.2 (řádek %1): %2").arg(first.line).arg(text);
}

// ---- reading the tree -----------------------------------------------------------------------

bool isIsdoc(const xmlNode *node, const char *name) {
    // Both the local name and the namespace must match, so same-named elements of other namespaces
    // are passed over.
    return node->type == XML_ELEMENT_NODE && node->ns &&
           xmlStrEqual(node->ns->href, reinterpret_cast<const xmlChar *>(kNamespace)) &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>(name));
}

// the first child element of this name, or null
const xmlNode *child(const xmlNode *parent, const char *name) {
    if (!parent) return nullptr;
    for (const xmlNode *n = parent->children; n; n = n->next)
        if (isIsdoc(n, name)) return n;
    return nullptr;
}

// A missing step gives null, and child() turns null into null, so the whole path yields null.
const xmlNode *path(const xmlNode *from, std::initializer_list<const char *> names) {
    for (const char *name : names)
        from = child(from, name);
    return from;
}

// the element's own text, trimmed; the schema gives these elements no child elements
QString text(const xmlNode *element) {
    // A missing element reads as an empty string, which callers take as an absent field.
    if (!element) return {};
    const xmlNode *first = element->children;
    // Usual case, a single text node, read without copying into a buffer.
    if (first && !first->next && first->type == XML_TEXT_NODE)
        return QString::fromUtf8(reinterpret_cast<const char *>(first->content)).trimmed();
    // Otherwise text and CDATA pieces are joined in order; comments and processing instructions
    // are skipped.
    QByteArray joined;
    for (const xmlNode *n = first; n; n = n->next)
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            joined += reinterpret_cast<const char *>(n->content);
    return QString::fromUtf8(joined).trimmed();
}

QString text(const xmlNode *from, std::initializer_list<const char *> names) {
    return text(path(from, names));
}

// xs:decimal ("12.50", "-3", "+.5"), independent of the process's locale
double decimal(const xmlNode *element) {
    // from_chars ignores the locale and, on a failed parse, leaves result at 0, so a missing or
    // malformed amount reads as 0; the '+' is removed because from_chars does not accept one, so
    // "+.5" gives 0.5.
    QByteArray value = text(element).toLatin1();
    if (value.startsWith('+')) value.remove(0, 1);
    double result = 0;
    std::from_chars(value.constData(), value.constData() + value.size(), result);
    return result;
}

bool boolean(const QString &value) {
    // The lexical forms xs:boolean allows for true; anything else, the empty string included, is
    // false.
    return value == QLatin1String("true") || value == QLatin1String("1");
}

// Any element missing under the party leaves its field empty.
IsdocParty party(const xmlNode *node) {
    IsdocParty p;
    p.ico = text(node, {"PartyIdentification", "ID"});
    p.dic = text(node, {"PartyTaxScheme", "CompanyID"});
    p.name = text(node, {"PartyName", "Name"});
    const xmlNode *address = child(node, "PostalAddress");
    p.street = text(address, {"StreetName"});
    p.buildingNumber = text(address, {"BuildingNumber"});
    p.city = text(address, {"CityName"});
    p.postalZone = text(address, {"PostalZone"});
    p.country = text(address, {"Country", "IdentificationCode"});
    return p;
}

// The children are scanned once in document order, so if an element repeats, the last one wins;
// number is the line's 1-based position among the InvoiceLine elements.
IsdocLine line(const xmlNode *node, int number) {
    IsdocLine l;
    l.number = number;
    for (const xmlNode *n = node->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (isIsdoc(n, "ID")) {
            l.id = text(n);
        } else if (isIsdoc(n, "InvoicedQuantity")) {
            l.quantity = decimal(n);
            // xmlGetNoNsProp returns a copy that must be released with xmlFree, done right after
            // converting it.
            if (xmlChar *unit = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar *>("unitCode"))) {
                l.unit = QString::fromUtf8(reinterpret_cast<const char *>(unit)).trimmed();
                xmlFree(unit);
            }
        } else if (isIsdoc(n, "LineExtensionAmount")) {
            l.lineAmount = decimal(n);
        } else if (isIsdoc(n, "UnitPrice")) {
            l.unitPrice = decimal(n);
        } else if (isIsdoc(n, "ClassifiedTaxCategory")) {
            // A category without Percent gives decimal(nullptr), which reads as 0.
            l.vatPercent = decimal(child(n, "Percent"));
        } else if (isIsdoc(n, "Item")) {
            l.description = text(n, {"Description"});
            l.ean = text(n, {"CatalogueItemIdentification", "ID"});
            l.sellerCode = text(n, {"SellersItemIdentification", "ID"});
        }
    }
    return l;
}

// An empty result means the type is accepted; only these three types are refused by readXml.
QString advanceKind(int documentType) {
    switch (documentType) {
    case 4:
        return QStringLiteral("zálohová faktura (nedaňový zálohový list)");
    case 5:
        return QStringLiteral("daňový doklad k přijaté platbě (daňový zálohový list)");
    case 6:
        return QStringLiteral("opravný daňový doklad k přijaté platbě (dobropis zálohy)");
    default:
        return {};
    }
}

IsdocInvoice invoice(const xmlNode *root) {
    IsdocInvoice inv;
    // A missing or non-numeric DocumentType gives 0, which advanceKind accepts.
    inv.documentType = text(root, {"DocumentType"}).toInt();
    inv.id = text(root, {"ID"});
    inv.uuid = text(root, {"UUID"});
    // xs:date may carry a time zone after the day
    inv.issueDate = QDate::fromString(text(root, {"IssueDate"}).left(10), Qt::ISODate);
    inv.vatApplicable = boolean(text(root, {"VATApplicable"}));
    inv.localCurrency = text(root, {"LocalCurrencyCode"});
    inv.foreignCurrency = text(root, {"ForeignCurrencyCode"});
    inv.supplier = party(path(root, {"AccountingSupplierParty", "Party"}));
    inv.customerIco = text(root, {"AccountingCustomerParty", "Party", "PartyIdentification", "ID"});
    if (const xmlNode *lines = child(root, "InvoiceLines")) {
        // Counted first so reserve allocates once for all lines.
        qsizetype count = 0;
        for (const xmlNode *n = lines->children; n; n = n->next)
            count += isIsdoc(n, "InvoiceLine");
        inv.lines.reserve(count);
        for (const xmlNode *n = lines->children; n; n = n->next)
            if (isIsdoc(n, "InvoiceLine")) inv.lines.append(line(n, int(inv.lines.size()) + 1));
    }
    inv.taxExclusiveAmount = decimal(path(root, {"LegalMonetaryTotal", "TaxExclusiveAmount"}));
    return inv;
}

// ---- archives -------------------------------------------------------------------------------

struct ZipDiscard {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

QString archiveTooBig() {
    return QStringLiteral("Obsah archivu přesahuje %1 MB; soubor se nepřijímá.").arg(kMegabytes);
}

bool startsAsZip(const QByteArray &bytes) {
    // The three signatures a ZIP archive may begin with.
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06") || bytes.startsWith("PK\x07\x08");
}

// a byte-order mark or '<' first (after blanks)
bool startsAsXml(const QByteArray &bytes) {
    // Byte-order marks for UTF-8 and for UTF-16 in either byte order.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // The first non-blank character decides; empty or all-blank input is not XML.
        return c == '<';
    }
    return false;
}
} // namespace

namespace isdoc {
IsdocResult readXml(const QByteArray &xml) {
    if (xml.isEmpty()) return refused(QStringLiteral("Soubor je prázdný."));
    // The size checks come before libxml2 is set up, so an empty or oversized file is refused
    // cheaply.
    if (xml.size() > kMaxUnpacked) return refused(tooBig());
    initLibxml();
    // This scope also covers the first schema load, which happens inside validate().
    QuietErrors quiet;
    QString error;
    const Doc doc = parse(xml, error);
    if (!doc) return refused(error);
    const xmlNode *root = xmlDocGetRootElement(doc.get());
    error = checkRoot(root);
    // Validation runs only when the root is right, so a non-ISDOC file gets the plainer root
    // message.
    if (error.isEmpty()) error = validate(doc.get());
    if (!error.isEmpty()) return refused(error);

    // invoice() reads the tree only after the document has passed the schema.
    IsdocInvoice result = invoice(root);
    const QString advance = advanceKind(result.documentType);
    // An advance document is valid ISDOC but is still refused, since no receipt can be made from
    // it.
    if (!advance.isEmpty())
        return refused(
            QStringLiteral("Doklad typu %1 je %2, ne faktura za dodané zboží; příjem z něj pořídit nelze.")
                .arg(result.documentType)
                .arg(advance));
    return {std::move(result), QString()};
}

IsdocResult readArchive(const QByteArray &bytes) {
    if (bytes.isEmpty()) return refused(QStringLiteral("Soubor je prázdný."));
    if (bytes.size() > kMaxUnpacked) return refused(tooBig());
    const QString notZip = QStringLiteral("Soubor není archiv ZIP, a není tedy ani e-fakturou ISDOCX.");
    if (!startsAsZip(bytes)) return refused(notZip);

    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 libzip does not take the bytes, which stay owned by the caller and outlive the
    // archive.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return refused(QStringLiteral("Archiv ISDOCX nelze zpracovat (nedostatek paměti)."));
    }
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // When opening fails the source is still ours to free; on success the archive owns it.
        zip_source_free(source);
        zip_error_fini(&error);
        // it did start as a ZIP does: a cut-off or damaged archive
        return refused(QStringLiteral("Archiv ISDOCX je poškozený nebo neúplný a nelze ho otevřít."));
    }
    zip_error_fini(&error);

    const QString damaged = QStringLiteral("Archiv ISDOCX je poškozený; soubor .isdoc z něj nelze přečíst.");
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    zip_uint64_t total = 0;
    std::optional<zip_uint64_t> found;
    int roots = 0;
    // Each declared size and the running total are checked at every entry, so total never exceeds
    // twice the limit and cannot overflow.
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) < 0) return refused(damaged);
        if (st.valid & ZIP_STAT_SIZE) {
            if (st.size > zip_uint64_t(kMaxUnpacked)) return refused(archiveTooBig());
            total += st.size;
            if (total > zip_uint64_t(kMaxUnpacked)) return refused(archiveTooBig());
        }
        // An entry without a name still counts toward the size total.
        if (!(st.valid & ZIP_STAT_NAME) || !st.name) continue;
        const QByteArray name(st.name);
        // Only entries in the archive's root count, compared case-insensitively: "Faktura.ISDOC"
        // counts, "docs/f.isdoc" does not.
        if (name.contains('/') || name.contains('\\') || !name.toLower().endsWith(".isdoc")) continue;
        ++roots;
        found = zip_uint64_t(i);
    }
    // Exactly one candidate is required; none and several are refused with different messages.
    if (!found) return refused(QStringLiteral("Archiv ISDOCX neobsahuje v kořeni soubor .isdoc."));
    if (roots > 1)
        return refused(
            QStringLiteral("Archiv ISDOCX obsahuje v kořeni více souborů .isdoc; nelze poznat, který "
                           "je faktura."));

    zip_file_t *file = zip_fopen_index(archive.get(), *found, 0);
    if (!file)
        return refused(QStringLiteral("Soubor .isdoc v archivu ISDOCX nelze přečíst (je zašifrovaný nebo "
                                      "poškozený)."));
    zip_stat_t st;
    zip_stat_init(&st);
    QByteArray xml;
    // The reservation is capped at the limit, whatever size the entry declares.
    if (zip_stat_index(archive.get(), *found, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
        xml.reserve(qsizetype(std::min<zip_uint64_t>(st.size, zip_uint64_t(kMaxUnpacked))));
    // the declared size may lie: the bytes are counted as they come
    constexpr zip_uint64_t kChunk = 64 * 1024;
    QByteArray chunk(qsizetype(kChunk), Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk.data(), kChunk);
        if (got < 0) {
            zip_fclose(file);
            return refused(damaged);
        }
        if (got == 0) break;
        // Checked before appending, so memory never grows past the limit.
        if (xml.size() + got > kMaxUnpacked) {
            zip_fclose(file);
            return refused(archiveTooBig());
        }
        xml.append(chunk.constData(), qsizetype(got));
    }
    zip_fclose(file);
    // The archive is closed before parsing; xml holds its own copy of the bytes.
    archive.reset();
    return readXml(xml);
}

IsdocResult readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("Soubor %1 nelze otevřít; zkontrolujte, zda existuje a zda k němu máte "
                                      "přístup.")
                           .arg(QDir::toNativeSeparators(path)));
    // A reported size is refused early; the bounded read below catches a file whose size was not
    // known in advance.
    if (file.size() > kMaxUnpacked) return refused(tooBig());
    // read no more than the limit allows, whatever the file claims to be
    const QByteArray bytes = file.read(kMaxUnpacked + 1);
    if (bytes.size() > kMaxUnpacked) return refused(tooBig());
    // Empty with an error means the read failed; empty without one goes on to readXml, which
    // reports an empty file.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
        return refused(QStringLiteral("Soubor %1 nelze přečíst.").arg(QDir::toNativeSeparators(path)));
    if (startsAsZip(bytes)) return readArchive(bytes);
    // neither ZIP nor XML, but named as an archive: say what it is not
    if (path.endsWith(QLatin1String(".isdocx"), Qt::CaseInsensitive) && !bytes.isEmpty() &&
        !startsAsXml(bytes))
        return readArchive(bytes);
    return readXml(bytes);
}
} // namespace isdoc
