// Reading .xlsx and .csv with liborcus into a SheetBook.

#include "sheets/OdsFormat.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetTexts.h"
#include "sheets/XlsxPackage.h"

#include "core/Cp1251.h"

#include <orcus/csv_parser.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/string_pool.hpp>

#include <QDate>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace sheets::files {

namespace ss = orcus::spreadsheet;
namespace iface = orcus::spreadsheet::iface;

namespace {

// Takes the bytes as UTF-8.
QString Q(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Thrown by Reader::cell and CsvHandler::cell once the new-cell count passes MaxReadCells. ReadZip
// and ReadCsv turn it into a SheetError.
class TooManyCells : public std::exception { };

// The number formats a workbook may name by number only.
QString BuiltinNumberFormat(std::size_t id)
{
    // An id not listed here gives an empty string, so the cell has the general format unless the
    // workbook defines that number itself.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?"
                              "?/?"
                              "?");
    case 14:
        return QStringLiteral("dd.mm.yyyy"); // the short date of the system: Russian
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mmss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

// Keeps the workbook's shared texts in file order, so a text's index is the id that cells give to
// set_string.
class SharedStrings : public iface::import_shared_strings {
public:
    std::size_t append(std::string_view s) override
    {
        // Appends without checking for duplicates. The returned position is the id.
        m_list.emplace_back(s);
        return m_list.size() - 1;
    }
    // Like append, but a text already added returns its first id.
    std::size_t add(std::string_view s) override
    {
        std::string key(s);
        const auto it = m_index.find(key);
        if (it != m_index.end())
            return it->second;
        const std::size_t i = append(s);
        m_index.emplace(std::move(key), i);
        return i;
    }
    // Rich-text formatting is ignored; only the characters of the segments are kept.
    void set_segment_font(std::size_t) override { }
    void set_segment_bold(bool) override { }
    void set_segment_italic(bool) override { }
    void set_segment_font_name(std::string_view) override { }
    void set_segment_font_size(double) override { }
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override { }
    void append_segment(std::string_view s) override { m_segments += s; }
    // Joins the segments collected since the last commit into one shared text, then starts a new
    // one.
    std::size_t commit_segments() override
    {
        const std::size_t i = append(m_segments);
        m_segments.clear();
        return i;
    }
    // One QString per shared text, shared by every cell that shows it: a
    // small file may name a long text in a million cells.
    QString text(std::size_t i) const
    {
        // An id past the list gives a null QString, so the cell reads as empty text.
        if (i >= m_list.size())
            return QString();
        // The cache grows on demand, because texts can be added after a first call.
        if (m_texts.size() < m_list.size())
            m_texts.resize(m_list.size());
        if (m_texts[i].isNull())
            m_texts[i] = QString::fromStdString(m_list[i]);
        return m_texts[i];
    }

private:
    std::vector<std::string> m_list;
    mutable std::vector<QString> m_texts;
    std::unordered_map<std::string, std::size_t> m_index;
    std::string m_segments;
};

// Keeps only the formula grammar, so the reader can read it back; the other settings are ignored.
class GlobalSettings : public iface::import_global_settings {
public:
    void set_origin_date(int, int, int) override { }
    void set_default_formula_grammar(ss::formula_grammar_t g) override { m_grammar = g; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return m_grammar; }
    void set_character_set(orcus::character_set_t) override { }

private:
    ss::formula_grammar_t m_grammar = ss::formula_grammar_t::unknown;
};

// "B3", "$B$3", "Лист1!B3" → row 2, column 1.
class ReferenceResolver : public iface::import_reference_resolver {
public:
    // Uses only the part after the last "!". For "$AB$12", the '$' signs are skipped, "AB" gives
    // 1*26+2 = 28, and 12 gives row 12. The result is row 11, column 27.
    ss::src_address_t resolve_address(std::string_view address) override
    {
        std::string_view s = address;
        if (const auto bang = s.rfind('!'); bang != std::string_view::npos)
            s.remove_prefix(bang + 1);
        long column = 0, row = 0;
        std::size_t i = 0;
        for (; i < s.size() && (s[i] == '$' || std::isalpha(static_cast<unsigned char>(s[i]))); ++i)
            if (s[i] != '$')
                column = column * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        const std::size_t digits = i;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
            row = row * 10 + (s[i] - '0');
        // Rejects a missing column or row, letters after digits, trailing text, and anything past
        // the sheet limits.
        if (column <= 0 || row <= 0 || i != s.size() || i == digits || column > MaxColumns || row > MaxRows)
            throw std::invalid_argument("reference");
        // The sheet index is always 0; any sheet name is dropped.
        return ss::src_address_t{0, ss::row_t(row - 1), ss::col_t(column - 1)};
    }
    ss::src_range_t resolve_range(std::string_view range) override
    {
        // "A1:C3" gives both corners; "A1" alone is used as both.
        const auto colon = range.find(':');
        if (colon == std::string_view::npos) {
            const auto a = resolve_address(range);
            return {a, a};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class Reader;

class SheetProperties : public iface::import_sheet_properties {
public:
    explicit SheetProperties(Sheet& sheet) : m_sheet(sheet) { }
    void set_column_width(ss::col_t col, double width, orcus::length_unit_t unit) override;
    void set_column_hidden(ss::col_t, bool) override { }
    void set_row_height(ss::row_t, double, orcus::length_unit_t) override { }
    void set_row_hidden(ss::row_t, bool) override { }
    void set_merge_cell_range(const ss::range_t&) override { }

private:
    Sheet& m_sheet;
};

// Characters of the standard font from a column width in the file: a character is
// 7 pixels, plus 5 pixels of margin, at 96 pixels per inch.
double WidthCharacters(double width, orcus::length_unit_t unit)
{
    // For xlsx_column_digit, width 10 gives (70 - 5) / 7 = 9.29. Other units go through inches
    // into WidthCharactersFromInches.
    double inches = 0;
    switch (unit) {
    case orcus::length_unit_t::xlsx_column_digit:
        return std::round(std::max(0.0, width * 7 - 5) / 7 * 100) / 100;
    case orcus::length_unit_t::inch:
        inches = width;
        break;
    case orcus::length_unit_t::centimeter:
        inches = width / 2.54;
        break;
    case orcus::length_unit_t::millimeter:
        inches = width / 25.4;
        break;
    case orcus::length_unit_t::point:
        inches = width / 72;
        break;
    case orcus::length_unit_t::twip:
        inches = width / 1440;
        break;
    case orcus::length_unit_t::pixel:
        inches = width / 96;
        break;
    // An unknown unit gives 0, which set_column_width then ignores.
    default:
        return 0;
    }
    return WidthCharactersFromInches(inches);
}

void SheetProperties::set_column_width(ss::col_t col, double width, orcus::length_unit_t unit)
{
    // Negative or out-of-range columns and non-finite widths are ignored.
    if (col < 0 || col >= MaxColumns || !std::isfinite(width))
        return;
    const double chars = WidthCharacters(width, unit);
    // Only widths above 0 and up to 255 characters are kept.
    if (chars > 0 && chars <= 255)
        m_sheet.columnWidths[col] = chars;
}

// Collects one formula cell across several calls and writes it on commit. Its state holds only one
// cell at a time, and commit resets it.
class FormulaSink : public iface::import_formula {
public:
    explicit FormulaSink(Reader& reader, std::size_t sheet) : m_reader(reader), m_sheet(sheet) { }
    void set_position(ss::row_t row, ss::col_t col) override { m_row = row, m_col = col; }
    void set_formula(ss::formula_grammar_t, std::string_view formula) override { m_text = Q(formula); }
    void set_shared_formula_index(std::size_t index) override;
    // A text or empty result is stored as a text result; a number or bool result is stored as a
    // number, with a bool as 1 or 0.
    void set_result_string(std::string_view value) override { m_isText = true, m_resultText = Q(value); }
    void set_result_value(double value) override { m_isText = false, m_value = value; }
    void set_result_bool(bool value) override { m_isText = false, m_value = value ? 1 : 0; }
    void set_result_empty() override { m_isText = true, m_resultText.clear(); }
    void commit() override;

private:
    Reader& m_reader;
    std::size_t m_sheet;
    ss::row_t m_row = -1;
    ss::col_t m_col = -1;
    QString m_text, m_resultText;
    bool m_isText = false;
    double m_value = 0;
    std::unordered_map<std::size_t, QString> m_shared;
};

class SheetSink : public iface::import_sheet {
public:
    // Receives one sheet's cells from orcus and writes them into book sheet index through the
    // Reader.
    SheetSink(Reader& reader, std::size_t index) : m_reader(reader), m_index(index), m_formula(reader, index) { }

    iface::import_sheet_properties* get_sheet_properties() override;
    iface::import_formula* get_formula() override { return &m_formula; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override;
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override;
    void set_value(ss::row_t row, ss::col_t col, double value) override;
    void set_bool(ss::row_t row, ss::col_t col, bool value) override { set_value(row, col, value ? 1 : 0); }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute, double second) override;
    void set_format(ss::row_t row, ss::col_t col, std::size_t xf) override;
    void set_format(ss::row_t r1, ss::col_t c1, ss::row_t r2, ss::col_t c2, std::size_t xf) override;
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override;
    // Tells orcus the largest sheet it may address.
    ss::range_size_t get_sheet_size() const override { return {MaxRows, MaxColumns}; }

private:
    Reader& m_reader;
    std::size_t m_index;
    FormulaSink m_formula;
    std::unique_ptr<SheetProperties> m_props;
};

class Reader : public iface::import_factory {
public:
    // m_pool and m_styles are declared before m_styleSink, so they exist when it is built from
    // them.
    explicit Reader(SheetBook& book) : m_book(book), m_styleSink(m_styles, m_pool) { }

    iface::import_global_settings* get_global_settings() override { return &m_settings; }
    iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    iface::import_styles* get_styles() override { return &m_styleSink; }
    iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &m_resolver; }

    iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override
    {
        // Accepts only the next index in order and at most 1024 sheets. Otherwise it returns null,
        // so the sheet is not read.
        if (index != ss::sheet_t(m_book.sheets.size()) || m_book.sheets.size() >= 1024)
            return nullptr;
        m_book.sheets.emplace_back().name = Q(name);
        m_sinks.push_back(std::make_unique<SheetSink>(*this, m_book.sheets.size() - 1));
        return m_sinks.back().get();
    }
    iface::import_sheet* get_sheet(std::string_view name) override
    {
        // The match is exact, case included.
        const QString n = Q(name);
        for (std::size_t i = 0; i < m_book.sheets.size(); ++i)
            if (m_book.sheets[i].name == n)
                return m_sinks[i].get();
        return nullptr;
    }
    iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && std::size_t(index) < m_sinks.size() ? m_sinks[std::size_t(index)].get() : nullptr;
    }
    void finalize() override { }

    // A cell to fill, or nullptr outside the sheet. Counts the cells against the limit.
    Cell* cell(std::size_t sheet, ss::row_t row, ss::col_t col)
    {
        // Row, column and sheet are all checked, so negative or oversized positions from the file
        // come back as nullptr.
        if (row < 0 || col < 0 || row >= MaxRows || col >= MaxColumns || sheet >= m_book.sheets.size())
            return nullptr;
        Sheet& s = m_book.sheets[sheet];
        const std::size_t before = s.cellCount();
        Cell& c = s.at(row, col);
        // Only a cell that did not exist before counts, so setting a value and a format on the
        // same cell counts it once.
        if (s.cellCount() != before && ++m_cells > MaxReadCells)
            throw TooManyCells();
        return &c;
    }
    Cell* existing(std::size_t sheet, ss::row_t row, ss::col_t col)
    {
        // Looks a cell up without creating it or counting it.
        return sheet < m_book.sheets.size() ? m_book.sheets[sheet].find(row, col) : nullptr;
    }
    Sheet& sheet(std::size_t i) { return m_book.sheets[i]; }
    QString sharedText(std::size_t i) const { return m_strings.text(i); }

    // Once everything is read: each cell's format number of the file becomes our style.
    void resolveStyles()
    {
        // Must run after the whole file is read. Until then c.style holds the file's format
        // number, as set_format stores it. A cell with no format keeps 0 and gets the style of
        // format 0.
        for (Sheet& sheet : m_book.sheets)
            for (int r = 0; r < sheet.rowCount(); ++r)
                for (const Sheet::Entry& e : sheet.row(r))
                    const_cast<Cell&>(e.cell).style = style(std::size_t(e.cell.style));
    }

    // Our style for a cell format of the file.
    int style(std::size_t xf)
    {
        // Each format number is resolved once; cells sharing it get the same index.
        const auto it = m_xfStyles.find(xf);
        if (it != m_xfStyles.end())
            return it->second;
        CellStyle st;
        if (const ss::cell_format_t* cf = m_styles.get_cell_format(xf)) {
            // The cell format names its number format by the file's number for it.
            st.numberFormat = BuiltinNumberFormat(cf->number_format);
            // The built-in text is the fallback. A number format defined in the file with the same
            // identifier replaces it, and the last match wins.
            for (std::size_t i = 0; i < m_styles.get_number_format_count(); ++i) {
                const ss::number_format_t* nf = m_styles.get_number_format(i);
                if (nf && nf->identifier == cf->number_format && !nf->format_string.empty())
                    st.numberFormat = Q(nf->format_string);
            }
            // General is stored as an empty format, the form OdsDataStyle treats as general.
            if (st.numberFormat.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
                st.numberFormat.clear();
            switch (cf->hor_align) {
            case ss::hor_alignment_t::left:
                st.align = CellStyle::Align::Left;
                break;
            case ss::hor_alignment_t::center:
                st.align = CellStyle::Align::Center;
                break;
            case ss::hor_alignment_t::right:
                st.align = CellStyle::Align::Right;
                break;
            // Other alignments keep the style's default.
            default:
                break;
            }
            if (const ss::border_t* b = m_styles.get_border(cf->border)) {
                auto on = [](const ss::border_attrs_t& a) {
                    // A side counts as drawn unless its style is none or unknown.
                    return a.style != ss::border_style_t::unknown && a.style != ss::border_style_t::none;
                };
                st.borders = std::uint8_t((on(b->left) ? CellStyle::Left : 0) | (on(b->top) ? CellStyle::Top : 0)
                                          | (on(b->right) ? CellStyle::Right : 0) | (on(b->bottom) ? CellStyle::Bottom : 0));
            }
            if (const ss::font_t* f = m_styles.get_font(cf->font))
                st.bold = f->bold;
        }
        // Equal styles share one index in the book.
        const int index = m_book.styleIndex(st);
        m_xfStyles.emplace(xf, index);
        return index;
    }

private:
    SheetBook& m_book;
    orcus::string_pool m_pool;
    ss::styles m_styles;
    ss::import_styles m_styleSink;
    SharedStrings m_strings;
    GlobalSettings m_settings;
    ReferenceResolver m_resolver;
    std::vector<std::unique_ptr<SheetSink>> m_sinks;
    std::unordered_map<std::size_t, int> m_xfStyles;
    std::size_t m_cells = 0;
};

iface::import_sheet_properties* SheetSink::get_sheet_properties()
{
    // Made on first request and kept for the sink's lifetime, so the pointer given to orcus stays
    // valid.
    if (!m_props)
        m_props = std::make_unique<SheetProperties>(m_reader.sheet(m_index));
    return m_props.get();
}

void SheetSink::set_auto(ss::row_t row, ss::col_t col, std::string_view s)
{
    if (Cell* c = m_reader.cell(m_index, row, col)) {
        bool ok = false;
        // The text becomes a number when it parses to a finite value; otherwise it is kept as
        // text.
        const double v = Q(s).toDouble(&ok);
        if (ok && std::isfinite(v)) {
            c->type = Cell::Type::Number;
            c->number = v;
        } else {
            c->type = Cell::Type::Text;
            c->text = Q(s);
        }
    }
}

void SheetSink::set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex)
{
    if (Cell* c = m_reader.cell(m_index, row, col)) {
        c->type = Cell::Type::Text;
        // The text comes from the shared list, sharing its QString.
        c->text = m_reader.sharedText(sindex);
    }
}

void SheetSink::set_value(ss::row_t row, ss::col_t col, double value)
{
    if (Cell* c = m_reader.cell(m_index, row, col)) {
        c->type = Cell::Type::Number;
        c->number = value;
    }
}

void SheetSink::set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute, double second)
{
    // Days since 30 December 1899, as spreadsheets count dates.
    const QDate date(year, month, day);
    if (!date.isValid())
        return;
    // For example, 1900-01-01 12:00 gives 2 days plus 0.5, which is 2.5. An invalid date leaves
    // the cell untouched.
    const double days = double(QDate(1899, 12, 30).daysTo(date)) + (hour * 3600 + minute * 60 + second) / 86400.0;
    set_value(row, col, days);
}

void SheetSink::set_format(ss::row_t row, ss::col_t col, std::size_t xf)
{
    // Comes before or after the cell's value; a styled empty cell is kept too.
    // The file's format number is kept until the styles have been read.
    if (Cell* c = m_reader.cell(m_index, row, col))
        c->style = int(std::min<std::size_t>(xf, 1u << 30));
}

void SheetSink::set_format(ss::row_t r1, ss::col_t c1, ss::row_t r2, ss::col_t c2, std::size_t xf)
{
    // Only cells that hold something: a range may cover whole columns.
    Sheet& sheet = m_reader.sheet(m_index);
    // Only rows that exist are visited: a range running to the last row stops at rowCount() - 1,
    // and a negative start is raised to 0.
    const int lastRow = std::min<int>(r2, sheet.rowCount() - 1);
    for (int r = std::max<int>(r1, 0); r <= lastRow; ++r)
        for (const Sheet::Entry& e : sheet.row(r))
            if (e.column >= c1 && e.column <= c2)
                const_cast<Cell&>(e.cell).style = int(std::min<std::size_t>(xf, 1u << 30));
}

void SheetSink::fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size)
{
    const Cell* source = m_reader.existing(m_index, row, col);
    if (!source || size <= 0)
        return;
    // The source is copied before any new cells are made. Each of the size rows below then gets
    // the copy, stopping at MaxRows; every new cell counts against the limit.
    const Cell copy = *source;
    for (ss::row_t r = row + 1; r <= row + size && r < MaxRows; ++r)
        if (Cell* c = m_reader.cell(m_index, r, col))
            *c = copy;
}

void FormulaSink::set_shared_formula_index(std::size_t index)
{
    // The first cell of a shared formula brings its text; the others only the index.
    if (!m_text.isEmpty())
        m_shared[index] = m_text;
    else if (const auto it = m_shared.find(index); it != m_shared.end())
        m_text = it->second;
}

void FormulaSink::commit()
{
    if (Cell* c = m_reader.cell(m_sheet, m_row, m_col)) {
        QString text = m_text;
        // The text is stored with a leading "=" whether or not the file wrote one.
        if (!text.startsWith(u'='))
            text.prepend(u'=');
        c->type = Cell::Type::Formula;
        c->text = text;
        c->formulaIsText = m_isText;
        // Only a text result is kept as text; a number result goes in number, with 0 for text
        // results.
        c->formulaText = m_isText ? m_resultText : QString();
        c->number = m_isText ? 0 : m_value;
    }
    // The reset keeps one formula's text or result from carrying over to the next.
    m_text.clear();
    m_resultText.clear();
    m_isText = false;
    m_value = 0;
    m_row = m_col = -1;
}

template <typename Loader>
SheetBook ReadZip(const QByteArray& bytes, const QString& fileName)
{
    SheetBook book;
    try {
        // The reader and loader are ended here; only the book, filled through the reference, is
        // returned.
        Reader reader(book);
        Loader loader(&reader);
        loader.read_stream(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        reader.resolveStyles();
    } catch (const TooManyCells&) {
        throw SheetError(SheetMsg::TooLarge.arg(fileName));
    }
    return book;
}

// Rows of a text file with separated values.
class CsvHandler {
public:
    explicit CsvHandler(Sheet& sheet) : m_sheet(sheet) { }
    void begin_parse() { }
    void end_parse() { }
    void begin_row() { m_col = 0; }
    void end_row() { ++m_row; }
    // Empty cells are skipped but still move the column on, so later cells keep their place. The
    // quoted flag is ignored.
    void cell(const char* p, std::size_t n, bool)
    {
        // Cells past MaxRows or MaxColumns are dropped without error.
        if (n > 0 && m_row < MaxRows && m_col < MaxColumns) {
            if (++m_cells > MaxReadCells)
                throw TooManyCells();
            Cell& c = m_sheet.at(m_row, m_col);
            const QString text = QString::fromUtf8(p, qsizetype(n));
            // A number as the file writes it ("12.5", "-3"), else a text.
            bool ok = false;
            const double v = text.toDouble(&ok);
            // A number only when the text has no blanks around it: "12.5" becomes 12.5, while "
            // 12" stays text.
            if (ok && std::isfinite(v) && !text.trimmed().isEmpty() && text == text.trimmed()) {
                c.type = Cell::Type::Number;
                c.number = v;
            } else {
                c.type = Cell::Type::Text;
                c.text = text;
            }
        }
        ++m_col;
    }

private:
    Sheet& m_sheet;
    int m_row = 0, m_col = 0;
    std::size_t m_cells = 0;
};

} // namespace

// Inline texts are added from the same rewritten package after the zip reader has filled the book.
SheetBook ReadXlsx(const QByteArray& bytes, const QString& fileName)
{
    // The workbook reader finds parts only by targets relative to their folder.
    const QByteArray package = WithRelativeTargets(bytes, fileName);
    SheetBook book = ReadZip<orcus::orcus_xlsx>(package, fileName);
    AddInlineTexts(package, book);
    return book;
}

SheetBook ReadCsv(const QByteArray& raw, const QString& fileName)
{
    // UTF-8 (with or without its mark), else code page 1251 as Russian Windows writes it.
    QByteArray bytes = raw.startsWith("\xEF\xBB\xBF") ? raw.mid(3) : raw;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(bytes);
    // Any invalid UTF-8 sequence makes the whole file read as code page 1251, converted to UTF-8
    // for the parser.
    if (utf8.hasError())
        bytes = FromCp1251(bytes).toUtf8();

    bytes.replace("\r\n", "\n"); // Windows line ends

    // The separator is the one of ";", "," and tab that the first line holds most of.
    const QByteArray firstLine = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n'));
    char separator = ',';
    qsizetype best = firstLine.count(',');
    for (char candidate : {';', '\t'})
        if (firstLine.count(candidate) > best)
            separator = candidate, best = firstLine.count(candidate);

    SheetBook book;
    Sheet& sheet = book.sheets.emplace_back();
    // The sheet is named after the file without its last extension, cut to 31 characters.
    sheet.name = QFileInfo(fileName).completeBaseName().left(31);
    orcus::csv::parser_config config;
    config.delimiters = std::string(1, separator);
    config.text_qualifier = '"';
    // Blanks are kept, so the number test in CsvHandler sees them.
    config.trim_cell_value = false;
    CsvHandler handler(sheet);
    try {
        orcus::csv_parser<CsvHandler> parser(bytes.constData(), std::size_t(bytes.size()), handler, config);
        parser.parse();
    } catch (const TooManyCells&) {
        throw SheetError(SheetMsg::TooLarge.arg(fileName));
    }
    return book;
}

} // namespace sheets::files
