# Writes the test's localization table: the bundled table plus the key of the picture that
# changes with the language (its texts are sprite paths, one book cover per language).
# Run with -DTABLE_IN=<bundled Localization.json> -DTABLE_OUT=<file to write>.
file(READ ${TABLE_IN} text)
# Data files allow whole-line comments; CMake's JSON reader does not.
string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" json "${text}")
string(JSON count LENGTH "${json}" fields Items)
string(JSON json SET "${json}" fields Items ${count} [=[{
  "Key": "LanguageDemoCover",
  "Strings": ["english/series1/RedKite/1_Page_00", "arabic/series1/LittleCat/1_Page_00"],
  "Description": "language test screen: a cover per language"
}]=])
file(WRITE ${TABLE_OUT} "${json}\n")
