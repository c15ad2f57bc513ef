// One row of the settings key table: a key, the member it binds and the default that
// loading gives when the key is missing ("current" rows keep the member's value).
#pragma once

#include "settings/AppSettings.h"

#include <functional>
#include <memory>
#include <vector>

class _CSettingKey
{
public:
    explicit _CSettingKey(const char* pszKey) : m_sKey(QString::fromLatin1(pszKey)) {}
    virtual ~_CSettingKey() = default;
    _CSettingKey(const _CSettingKey&) = delete;
    _CSettingKey& operator=(const _CSettingKey&) = delete;

    const QString& key() const { return m_sKey; }
    // Loads the member from the entries (bLoad) or stores it into them.
    virtual void exchange(_CAppSettings& xOpt, _CKeyValEntries& xEntries, bool bLoad) const = 0;
    // Gives xTo's member the look it has in xFrom: the whole value, of display attributes
    // their colours and background image (rows without a member do nothing).
    virtual void resetThemeValue(_CAppSettings& xTo, const _CAppSettings& xFrom) const
    {
        (void)xTo;
        (void)xFrom;
    }

private:
    QString m_sKey;
};

using _TSettingKeyTable = std::vector<std::unique_ptr<_CSettingKey>>;

// The application and view keys, in file-exchange order.
const _TSettingKeyTable& appSettingKeys();
// The UI theme keys, in file-exchange order.
const _TSettingKeyTable& themeSettingKeys();
