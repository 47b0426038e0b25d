/*
 * Reads a user's rights and personal settings through the USERS_LIST view and checks password
 * proofs through the store's procedures. The settings live in the data module as two texts: the
 * working text and the stored copy last read or written. LoadUserSettings sets both;
 * SaveUserSettings writes only when they differ, merging this workstation's changes onto the row's
 * current value.
 */
#include "trade/UserRights.h"

#include "core/ValueList.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "trade/Statements.h"

namespace trade {

bool UserIsAdministrator(TdtmdlDataStoreProto& dm, int userKey)
{
    // Key 0 means no logged-on user, which gets every right.
    if (userKey == 0)
        return true;
    const QString rights = dm.ReadFieldText(QStringLiteral("USERS_LIST"), QStringLiteral("DATA2"), userKey);
    // Any value other than "off" grants the right.
    return ReadListValue(rights, QStringLiteral("  Пользователи")) != QStringLiteral("off");
}

bool UserMayOpenOptions(TdtmdlDataStoreProto& dm, int userKey)
{
    if (userKey == 0)
        return true;
    const QString rights = dm.ReadFieldText(QStringLiteral("USERS_LIST"), QStringLiteral("DATA2"), userKey);
    return ReadListValue(rights, QStringLiteral("  Настройка")) != QStringLiteral("off");
}

void LoadUserSettings(TdtmdlDataStoreProto& dm)
{
    const QString stored = dm.ReadFieldText(QStringLiteral("USERS_LIST"), QStringLiteral("DATA1"), dm.CurrentUserKey);
    // Both texts start equal, so a save without edits writes nothing.
    dm.setUserSettingsText(stored);
    dm.setUserSettingsStored(stored);
}

void SaveUserSettings(TdtmdlDataStoreProto& dm)
{
    if (dm.CurrentUserKey == 0 || dm.userSettingsText() == dm.userSettingsStored())
        return;
    // Several workstations of one user end at the same moment (a shop
    // closing its computers): each waits for the user's row in turn and puts
    // only what it changed on what the others wrote.
    TPrivateQuery q(dm);
    q->transaction().start();
    const Param user{QStringLiteral("PRKEY"), dm.CurrentUserKey};
    const Param proof{QStringLiteral("PROOF"), dm.CurrentUserProof};
    // The first call, with 0 and no data, takes the user's row, retrying up to
    // UserSettingsWaitMilliseconds while another workstation holds it; the row read next is then
    // current.
    ExecuteWhenFree(*q, {QStringLiteral("EXECUTE PROCEDURE USER_SETTINGS_WRITE(:PRKEY, :PROOF, 0, NULL)")}, {user, proof},
                    UserSettingsWaitMilliseconds);
    Select(*q, {QStringLiteral("SELECT DATA1 FROM USERS_LIST WHERE PRKEY=:PRKEY")}, {user});
    const QString stored = q->isEmpty() ? QString() : q->field(0).asString();
    // Applies the difference between the stored copy and the working text onto what the row holds
    // now.
    const QString merged = MergeListChanges(stored, dm.userSettingsStored(), dm.userSettingsText());
    Execute(*q, {QStringLiteral("EXECUTE PROCEDURE USER_SETTINGS_WRITE(:PRKEY, :PROOF, 1, :DATA1)")},
            {user, proof, {QStringLiteral("DATA1"), merged}});
    q.free();
    // Both become the merged text, so the next save starts from it.
    dm.setUserSettingsText(merged);
    dm.setUserSettingsStored(merged);
}

UserPasswordSalt ReadUserPasswordSalt(TdtmdlDataStoreProto& dm, int userKey)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT PASSW, PASSWSALT FROM USERS_LIST WHERE PRKEY=:PRKEY")},
           {{QStringLiteral("PRKEY"), userKey}});
    UserPasswordSalt result;
    if (!q->isEmpty()) {
        result.exists = true;
        // A NULL PASSW means the user has no password.
        result.hasPassword = !q->field(0).isNull();
        result.salt = q->field(1).asString();
    }
    q->close();
    q.free();
    return result;
}

bool CheckUserProof(TdtmdlDataStoreProto& dm, int userKey, const QString& proof)
{
    TPrivateQuery q(dm);
    Select(*q, {QStringLiteral("SELECT OK FROM USER_CHECK(:PRKEY, :PROOF)")},
           {{QStringLiteral("PRKEY"), userKey}, {QStringLiteral("PROOF"), proof}});
    // Only an OK of 1 accepts the proof; an empty result refuses it.
    const bool ok = !q->isEmpty() && q->field(0).asInteger() == 1;
    q->close();
    q.free();
    return ok;
}

} // namespace trade
