// The global script function input: builds the custom form from field descriptions, runs
// it and converts the values for the script.
#include "plugins/GlobalScriptable.h"
#include "plugins/JSEngineUtils.h"

#include "core/Clock.h"
#include "plugins/QDlgCustomForm.h"
#include "widgets/GuiUtils.h"
#include "widgets/JSValue.h"
#include "widgets/QMainWndBase.h"

#include <QColor>
#include <QJSEngine>

namespace {

// A key read by its aliases: the first with a value neither undefined nor null.
QJSValue aliased(const QJSValue& xObj, const char* pszNames)
{
    return _CJSValue(xObj).property(QLatin1String(pszNames));
}

bool isSet(const QJSValue& v)
{
    return !v.isUndefined() && !v.isNull();
}

QString textOf(const QJSValue& xObj, const char* pszNames, const QString& sDefault = QString())
{
    // Aliases are separated by commas in one string, so a call names the preferred key first. An
    // option given as an empty string counts as set and replaces sDefault; a missing one does not.
    const QJSValue v = aliased(xObj, pszNames);
    return isSet(v) ? v.toString() : sDefault;
}

// The value is judged as JavaScript judges it: 0 and the empty text are false, while a non-empty
// text is true, even "0" or "false".
bool flagOf(const QJSValue& xObj, const char* pszNames, bool bDefault)
{
    const QJSValue v = aliased(xObj, pszNames);
    return isSet(v) ? v.toBool() : bDefault;
}

// nDefault stands in for a missing value, not for a bad one: "12" gives 12, but text that is no
// number gives 0.
int intOf(const QJSValue& xObj, const char* pszNames, int nDefault)
{
    const QJSValue v = aliased(xObj, pszNames);
    return isSet(v) ? v.toInt() : nDefault;
}

// A value without a length counts as 0, so the callers can compare or switch on the result without
// testing the type first.
int lengthOf(const QJSValue& v)
{
    const QJSValue x = _CJSValue(v).property(QStringLiteral("length"));
    return isSet(x) ? x.toInt() : 0;
}

// "vItems", read plainly: the elements of an object with a length (undefined and null as
// ""), or the lines of a string (empty ones kept).
QStringList itemsOf(const QJSValue& xField)
{
    const QJSValue v = xField.property(QStringLiteral("vItems"));
    QStringList vItems;
    // Text goes first, since a string is no object and would miss the branch below. "a\n\nb" gives
    // three items, the middle one empty.
    if (v.isString())
        return v.toString().split(QLatin1Char('\n'));
    if (v.isObject() && v.hasProperty(QStringLiteral("length"))) {
        const int n = v.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i) {
            const QJSValue e = v.property(quint32(i));
            // Converted directly, undefined and null would show up as those very words. An empty
            // item is kept in their place, so an item's index in the form stays its index in the
            // script's array.
            vItems << (isSet(e) ? e.toString() : QString());
        }
    }
    return vItems;
}

// Only a JavaScript Date is taken. Text or a number gives an invalid QDateTime, whose date() and
// time() are invalid as well; that is how addField passes on "no initial value" and "no limit".
QDateTime dateTimeOf(const QJSValue& xField, const char* pszNames)
{
    const QJSValue v = aliased(xField, pszNames);
    return v.isDate() ? v.toDateTime() : QDateTime();
}

// "sInit" read plainly, else "nInit": a colour name, or a 24-bit RGB number.
QColor colorOf(const QJSValue& xField)
{
    QJSValue v = xField.property(QStringLiteral("sInit"));
    // Only undefined leads on to "nInit"; a null "sInit" ends the search and leaves the colour
    // invalid.
    if (v.isUndefined())
        v = xField.property(QStringLiteral("nInit"));
    QColor c;
    // The mask drops what lies above 24 bits and the OR makes the colour opaque: 255 becomes
    // 0xFF0000FF, a full blue. An unknown name, like a value of another type, leaves the colour
    // invalid.
    if (v.isString())
        c.setNamedColor(v.toString());
    else if (v.isNumber())
        c = QColor::fromRgb(QRgb(0xFF000000u | (v.toUInt() & 0xFFFFFFu)));
    return c;
}

QJSValue toScript(QJSEngine& xEngine, const QVariant& v)
{
    // The exact type decides here, because canConvert() is generous: an int, for example, also
    // converts to text and would reach the script as the wrong type.
    switch (int(v.userType())) {
    case QMetaType::QString:
        return QJSValue(v.toString());
    case QMetaType::Int:
        return QJSValue(v.toInt());
    case QMetaType::QStringList: {
        const QStringList vList = v.toStringList();
        // Nothing chosen becomes undefined, not an empty array; the list of flags further down
        // follows the same rule.
        if (vList.isEmpty())
            return QJSValue();
        return _CJSEngineUtils::stringArray(xEngine, vList);
    }
    case QMetaType::QDate:
        // Scripts know dates only together with a time, so midnight is filled in.
        return xEngine.toScriptValue(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        // Scripts have no type for a time alone. Today's date fills the gap, and only the time
        // part carries the user's answer.
        return xEngine.toScriptValue(QDateTime(_CClock::currentDate(), v.toTime()));
    case QMetaType::QDateTime:
        return xEngine.toScriptValue(v.toDateTime());
    case QMetaType::Bool:
        return QJSValue(v.toBool());
    case QMetaType::UInt:
        return QJSValue(v.toUInt());
    case QMetaType::Double:
        return QJSValue(v.toDouble());
    default:
        break;
    }
    // A list of bool has no constant among the built-in type ids, so it cannot be a case above and
    // is tested here, after the exact types are ruled out.
    if (v.canConvert<QList<bool>>()) {
        const QList<bool> vFlags = v.value<QList<bool>>();
        if (vFlags.isEmpty())
            return QJSValue();
        QJSValue a = xEngine.newArray(uint(vFlags.size()));
        for (int i = 0; i < vFlags.size(); ++i)
            a.setProperty(quint32(i), vFlags.at(i));
        return a;
    }
    return QJSValue();
}

// One field description added to the form; false for a keyword the form does not know.
bool addField(QDlgCustomForm& xForm, const QJSValue& f, int nMaxVisible)
{
    // Lowered once, so scripts may write "LineEdit"; a keyword added below must therefore be
    // spelled in lower case.
    const QString sField = textOf(f, "sField").toLower();
    // A field is required unless the script says otherwise. Static text, check boxes and radio
    // buttons are not given this flag.
    const bool bReq = flagOf(f, "bRequiredValue, bRequired, bReq", true);
    const QString sLabel = textOf(f, "sLabel");
    // A field's own row count wins over the one for the whole form.
    const int nRows = intOf(f, "nMaxVisible", nMaxVisible);
    if (sField == QLatin1String("label") || sField == QLatin1String("statictext") ||
        sField == QLatin1String("text")) {
        xForm.addStaticText(textOf(f, "sText, sLabel"), flagOf(f, "bWordwrap, bWrap", false),
                            flagOf(f, "bSelectable", false));
    } else if (sField == QLatin1String("lineedit")) {
        xForm.addLineEdit(sLabel, textOf(f, "sInit, sDef, sDefault"), flagOf(f, "bReadonly, bRO", false),
                          bReq);
    } else if (sField == QLatin1String("combolist")) {
        // The initial choice is an index, -1 when none is given. "sInit" is read as a number here
        // too: "2" means index 2. The editable variant below takes its "sInit" as text.
        xForm.addComboList(sLabel, itemsOf(f), intOf(f, "nInit, iInit, sInit", -1), nRows, bReq);
    } else if (sField == QLatin1String("comboedit")) {
        xForm.addComboEdit(sLabel, itemsOf(f), textOf(f, "sInit"), nRows, bReq);
    } else if (sField == QLatin1String("checkbox") || sField == QLatin1String("check")) {
        xForm.addChkBoxes(sLabel, itemsOf(f));
    } else if (sField == QLatin1String("radiobtns") || sField == QLatin1String("radio")) {
        xForm.addRadioBtns(sLabel, itemsOf(f));
    } else if (sField == QLatin1String("date")) {
        // Initial value and limits are Date objects of which only the day is used; the time field
        // below uses only the time of day.
        xForm.addDateEdit(sLabel, dateTimeOf(f, "tInit, sInit").date(), flagOf(f, "bCalendar", false),
                          dateTimeOf(f, "tMin").date(), dateTimeOf(f, "tMax").date(), bReq);
    } else if (sField == QLatin1String("time")) {
        xForm.addTimeEdit(sLabel, dateTimeOf(f, "tInit, sInit").time(), dateTimeOf(f, "tMin").time(),
                          dateTimeOf(f, "tMax").time(), bReq);
    } else if (sField == QLatin1String("datetime")) {
        xForm.addDateTimeEdit(sLabel, dateTimeOf(f, "tInit, sInit"), dateTimeOf(f, "tMin"),
                              dateTimeOf(f, "tMax"), bReq);
    } else if (sField == QLatin1String("colorpicker") || sField == QLatin1String("color")) {
        xForm.addColorPicker(sLabel, colorOf(f), nRows, bReq);
    } else if (sField == QLatin1String("textarea")) {
        xForm.addTextArea(sLabel, textOf(f, "sInit"), flagOf(f, "bReadonly, bRO", false),
                          flagOf(f, "bWordwrap", false), bReq);
    } else if (sField == QLatin1String("openfile") || sField == QLatin1String("file") ||
               sField == QLatin1String("openfiles") || sField == QLatin1String("files") ||
               sField == QLatin1String("savefile")) {
        // Without a title of its own the file dialog carries the field's label.
        const QString sTitle = textOf(f, "sTitle");
        const QString sCaption = sTitle.isEmpty() ? sLabel : sTitle;
        const QString sInit = textOf(f, "sInit");
        const QString sFilter = textOf(f, "sFilter");
        const bool bEditable = flagOf(f, "bEditable", false);
        // Five keywords share this branch: "savefile" asks for a target, and the two plural forms
        // allow several files at once.
        if (sField == QLatin1String("savefile"))
            xForm.addGetSaveFile(sLabel, sInit, sFilter, sCaption, bEditable, bReq);
        else
            xForm.addGetOpenFile(sLabel, sInit, sFilter, sCaption,
                                 sField == QLatin1String("openfiles") || sField == QLatin1String("files"),
                                 bEditable, bReq);
    } else if (sField == QLatin1String("folder")) {
        const QString sTitle = textOf(f, "sTitle");
        xForm.addBrowseForFolder(sLabel, textOf(f, "sInit"), sTitle.isEmpty() ? sLabel : sTitle,
                                 flagOf(f, "bEditable", false), bReq);
    } else {
        return false;
    }
    return true;
}

} // namespace

QJSValue _CGlobalScriptable::input(const QString& sTitle, const QJSValue& xFields, const QJSValue& xOpt)
{
    // The engine that owns this object is needed to create arrays and dates for the script;
    // without one there is no way to answer.
    QJSEngine* pEngine = qjsEngine(this);
    if (!pEngine || !xFields.isArray())
        return QJSValue();

    // Form options; without an options object every one takes its default.
    const bool bOpt = xOpt.isObject();
    const QJSValue o = bOpt ? xOpt : QJSValue();
    const bool bVert = flagOf(o, "bVert, bVertical, bVerticalLayout", false);
    const bool bScroll = flagOf(o, "bVScroll, bAutoScroll", false);
    const int nSpacing = intOf(o, "nSpacing", 8);
    // The default differs: 32 without an options object, 0 with one that lacks the key. Passing {}
    // is therefore not the same as passing nothing.
    const int nMaxVisible = intOf(o, "nMaxVisible", bOpt ? 0 : 32);
    const int nFormWidth = intOf(o, "nFormWidth", -1);
    const int nFormHeight = intOf(o, "nFormHeight", -1);
    // Zero means "no limit", as only positive values are applied further down. A script that gives
    // 0 for nMinSize thus removes the default width of 400.
    int nMinW = 400, nMinH = 0, nMaxW = 0, nMaxH = 0;
    const QJSValue xMin = bOpt ? o.property(QStringLiteral("nMinSize")) : QJSValue();
    // [500, 300] sets width and height; [500] and a plain 500 set only the width.
    if (xMin.isArray()) {
        const int n = lengthOf(xMin);
        if (n >= 1)
            nMinW = xMin.property(0).toInt();
        if (n >= 2)
            nMinH = xMin.property(1).toInt();
    } else if (xMin.isNumber()) {
        nMinW = xMin.toInt();
    }
    const QJSValue xMax = bOpt ? o.property(QStringLiteral("nMaxSize")) : QJSValue();
    // [800, 600] is width and height. A single value, as [600] or 600, limits the height, whereas
    // a single nMinSize is a width.
    if (xMax.isArray() && lengthOf(xMax) >= 2) {
        nMaxW = xMax.property(0).toInt();
        nMaxH = xMax.property(1).toInt();
    } else if (xMax.isArray() && lengthOf(xMax) == 1) {
        nMaxH = xMax.property(0).toInt();
    } else if (xMax.isNumber()) {
        nMaxH = xMax.toInt();
    }
    int aMargins[4] = {0, 0, 0, 30}; // left, top, right, bottom
    const QJSValue xMargins = bOpt ? o.property(QStringLiteral("vMargins")) : QJSValue();
    if (!xMargins.isUndefined()) {
        auto at = [&xMargins](int i) {
            const QJSValue e = xMargins.property(quint32(i));
            return isSet(e) ? e.toInt() : 0;
        };
        // [5] goes to all four sides. [10, 20] puts 10 left and right, 20 at top and bottom. [1,
        // 2, 3, 4] runs clockwise from the top and ends as {4, 1, 2, 3} in aMargins. Other lengths
        // keep the defaults.
        switch (lengthOf(xMargins)) {
        case 1:
            aMargins[0] = aMargins[1] = aMargins[2] = aMargins[3] = at(0);
            break;
        case 2:
            aMargins[0] = aMargins[2] = at(0);
            aMargins[1] = aMargins[3] = at(1);
            break;
        case 4: // top, right, bottom, left
            aMargins[1] = at(0);
            aMargins[2] = at(1);
            aMargins[3] = at(2);
            aMargins[0] = at(3);
            break;
        default:
            break;
        }
    }

    // The form lives on the stack and is gone when this method returns, so its values have to be
    // copied out before that.
    QDlgCustomForm xForm(QMainWndBase::s_pMainWnd, sTitle.isEmpty() ? getScriptTitle() : sTitle, bVert,
                         bScroll);
    xForm.setSpacing(nSpacing);
    xForm.setMargins(aMargins[0], aMargins[1], aMargins[2], aMargins[3]);
    if (nMinW > 0)
        xForm.setMinimumWidth(nMinW);
    if (nMinH > 0)
        xForm.setMinimumHeight(nMinH);
    if (nMaxW > 0)
        xForm.setMaximumWidth(nMaxW);
    if (nMaxH > 0)
        xForm.setMaximumHeight(nMaxH);
    const int nFields = xFields.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < nFields; ++i) {
        const QJSValue f = xFields.property(quint32(i));
        // Entries that are no objects, and keywords addField does not know, are passed over
        // without an error and add no field to the form.
        if (f.isObject())
            addField(xForm, f, nMaxVisible);
    }
    // Both numbers are percentages and both must be given: 50 and 40 are handed on as 0.5 and 0.4.
    // With one missing, its default of -1 fails the test and the form keeps its own size.
    if (nFormWidth >= 0 && nFormWidth <= 100 && nFormHeight >= 0 && nFormHeight <= 100)
        xForm.resize(_CGuiUtils::sizeOfWidget(&xForm, nFormWidth / 100.0, nFormHeight / 100.0, false));

    if (xForm.exec() != QDialog::Accepted)
        return pEngine->newArray(0);
    QList<QVariant> vData;
    xForm.retrieveData(vData);
    QJSValue a = pEngine->newArray(uint(vData.size()));
    // A value that converts to undefined still takes its index, so the script can match answers to
    // fields by position.
    for (int i = 0; i < vData.size(); ++i)
        a.setProperty(quint32(i), toScript(*pEngine, vData.at(i)));
    return a;
}
