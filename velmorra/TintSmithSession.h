// A colour-settings session: reads the keywords of one of the colour server's settings sets,
// each with its default and allowed values, into keyword containers ordered by keyword.
#pragma once

#include "velmorra/KeywordContainer.h"
#include "velmorra/SessionBasedClass.h"

#include <map>
#include <memory>
#include <string>

class TintSmithSession : public SessionBasedClass {
public:
    // Byte-wise ascending by keyword.
    using KeywordMap = std::map<std::string, std::unique_ptr<KeywordContainer>>;

    explicit TintSmithSession(Velmorra* owner);
    ~TintSmithSession() override;

    // The forms with a name replace the stored settings-set name (null keeps it); the others use
    // the stored one.
    TolvStatus OpenSession() override;
    AsyncTicket* OpenSessionAsync() override;
    TolvStatus OpenSession(const char* name);
    AsyncTicket* OpenSessionAsync(const char* name);
    TolvStatus CloseSession() override;

    // Walks the server's keys into containers, localised through the connection's localisation
    // session. A key met again replaces its earlier container. Returns the status that ended
    // the walk (non-zero: the interface's; the containers read so far stay).
    TolvStatus GetColorSettings();

    KeywordMap::const_iterator KeywordObjectBegin() const { return mKeywords.begin(); }
    KeywordMap::const_iterator KeywordObjectEnd() const { return mKeywords.end(); }
    KeywordContainer* GetKeywordObject(const char* keyword) const;
    const std::string& GetColorSettingsName() const { return mName; }

protected:
    void SetName(const char* name);

private:
    std::unique_ptr<KeywordContainer> ReadCurrentKey();
    void ReadValues(KeywordContainer& container);

    std::string mName;
    KeywordMap mKeywords;
};
