#pragma once

#include <QString>
#include <optional>

// One chart record of the catalogue server, as its statement returns it and
// as the catalogue tool uses it. A value the server left empty (a NULL of a
// left join) is an empty optional or a null string.
struct TUdbChart {
    qint64 IdNum = 0;                       // ID_NUM: the server's key of the chart
    std::optional<qint64> CodInt;           // COD_INT: chart number
    QString Cod;                            // COD: chart suffix (first 20 characters)
    QString CaptionEng;                     // CAPTION_ENG: chart title (first 50 characters)
    std::optional<qint64> FolioCodInt;      // FOLIO_COD_INT: folio number
    QString FolioCod;                       // FOLIO_COD: folio letter
    std::optional<qint64> Mashtab;          // MASHTAB: scale
    std::optional<double> LowLeftLatitude;  // LOW_LEFT_LATITUDE
    std::optional<double> LowLeftLongitude; // LOW_LEFT_LONGITUDE
    std::optional<double> UpRightLatitude;  // UP_RIGHT_LATITUDE
    std::optional<double> UpRightLongitude; // UP_RIGHT_LONGITUDE
    std::optional<bool> Old;                // OLD: the chart is withdrawn
    QString Prefix;                         // PREFIX (first 20 characters)
};
