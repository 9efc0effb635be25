/*
 * Holds the fixed lists of query-parameter names and the one host that tracking-parameter removal
 * reads. Each accessor builds its value once, as a function-local static on its first call, and
 * returns a const reference that stays valid for the rest of the program. No matching happens
 * here: the rule that a name ending in "_" is a prefix is applied by the code that reads these
 * lists.
 */
#include "URLTrackers.h"

namespace corvane {

const QStringList& URLTrackers::trackingParameterNames() {
    // Names ending in "_" match by prefix ("utm_" takes "utm_source"). Any other name matches
    // itself or itself followed by "_": "ref" takes "ref" and "ref_src" but not "referrer".
    static const QStringList names{
        QStringLiteral("_bta_c"),
        QStringLiteral("_bta_tid"),
        QStringLiteral("_ga"),
        QStringLiteral("_hsenc"),
        QStringLiteral("_hsmi"),
        QStringLiteral("_ke"),
        QStringLiteral("_openstat"),
        QStringLiteral("cid"),
        QStringLiteral("dm_i"),
        QStringLiteral("ef_id"),
        QStringLiteral("epik"),
        QStringLiteral("fbclid"),
        QStringLiteral("gclid"),
        QStringLiteral("gclsrc"),
        QStringLiteral("gdffi"),
        QStringLiteral("gdfms"),
        QStringLiteral("gdftrk"),
        QStringLiteral("hsa_"),
        QStringLiteral("igshid"),
        QStringLiteral("matomo_"),
        QStringLiteral("mc_"),
        QStringLiteral("mkwid"),
        QStringLiteral("msclkid"),
        QStringLiteral("mtm_"),
        QStringLiteral("ns_"),
        QStringLiteral("oly_anon_id"),
        QStringLiteral("oly_enc_id"),
        QStringLiteral("otc"),
        QStringLiteral("pcrid"),
        QStringLiteral("piwik_"),
        QStringLiteral("pk_"),
        QStringLiteral("rb_clickid"),
        QStringLiteral("redirect_log_mongo_id"),
        QStringLiteral("redirect_mongo_id"),
        QStringLiteral("ref"),
        QStringLiteral("s_kwcid"),
        QStringLiteral("sb_referer_host"),
        QStringLiteral("scrolla"),
        QStringLiteral("soc_src"),
        QStringLiteral("soc_trk"),
        QStringLiteral("spm"),
        QStringLiteral("sr_"),
        QStringLiteral("srcid"),
        QStringLiteral("stm_"),
        QStringLiteral("trk_"),
        QStringLiteral("utm_"),
        QStringLiteral("vero_"),
        QStringLiteral("share_source"),
        QStringLiteral("vd_source"),
    };
    return names;
}

const QStringList& URLTrackers::socialPostParameterNames() {
    // Kept apart from the general list because they are removed only from post URLs on the host
    // below, and never from other pages.
    static const QStringList names{QStringLiteral("s"), QStringLiteral("t")};
    return names;
}

const QString& URLTrackers::socialNetworkHost() {
    // Our choice of network: X, whose posts live at x.com/<user>/status/<number>
    // and whose share links add "s" and "t" to them. Only this exact host is
    // meant, not its older domain.
    static const QString host = QStringLiteral("x.com");
    return host;
}

} // namespace corvane
