/*
 * Turns a formula text into a tree of ExprNode, computes its value and writes it back as text.
 * Parse runs a Parser that keeps operands and operators on two stacks; reduce joins them into
 * nodes by binding level, and the finished root passes to the CExpression, which owns the tree.
 * Evaluate walks the tree with its own stack of Frames instead of recursion, reading and writing
 * the caller's variables. ToString walks it recursively and adds parentheses where the levels call
 * for them. Parse and Evaluate report failures as codes.
 */
#include "controls/Expression.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

// A node owns its children: deleting the root frees the whole tree, so a node must never hang
// under two parents. Trees are shared between expressions by clone(), not by pointer.
struct ExprNode {
    int kind = CExpression::KIND_CONST;   // -3 constant, -2 variable, 0..25 operator, 100 open "("
    double value = 0;
    // Index into the caller's variables, 0 for a to 25 for z.
    int var = 0;
    // Operands from left to right: one-operand operators use child[0], "?:" uses all three as
    // condition, then and else. Unused places stay null.
    ExprNode* child[3] = {nullptr, nullptr, nullptr};
    ~ExprNode()
    {
        for (ExprNode* c : child)
            delete c;
    }
    ExprNode* clone() const
    {
        auto* n = new ExprNode;
        n->kind = kind;
        n->value = value;
        n->var = var;
        for (int i = 0; i < 3; ++i)
            n->child[i] = child[i] ? child[i]->clone() : nullptr;
        return n;
    }
};

namespace {

enum Code {
    T_TILDE = 0, T_NOT = 1, T_NEG = 2, T_PLUS1 = 3, T_MUL = 4, T_DIV = 5, T_MOD = 6, T_ADD = 7,
    T_SUB = 8, T_SHL = 9, T_SHR = 10, T_LT = 11, T_GT = 12, T_LE = 13, T_GE = 14, T_EQ = 15,
    T_NE = 16, T_BAND = 17, T_XOR = 18, T_BOR = 19, T_AND = 20, T_OR = 21, T_QUEST = 22,
    T_COLON = 23, T_ASSIGN = 24, T_COMMA = 25, T_OPEN = 100, T_CLOSE = 101,
};

// Indexed by Code, so the order must match the enum. "-" and "+" stand twice, and a search from
// the front finds the one-operand code first; Parser::run then picks the right one.
const char* const kTokenText[26] = {"~", "!", "-", "+", "*", "/", "%", "+", "-", "<<", ">>", "<", ">",
                                    "<=", ">=", "==", "!=", "&", "^", "|", "&&", "||", "?", ":", "=", ","};
// Binding levels by Code: the smaller the number, the tighter the operator binds. "?" and ":"
// share level 22 because they form one operator.
const int kLevel[26] = {0, 0, 0, 0, 4, 4, 4, 7, 7, 9, 9, 11, 11, 11, 11, 15, 15, 17, 18, 19, 20, 21, 22, 22, 24, 25};

int Level(int code)
{
    if (code >= 0 && code <= 25)
        return kLevel[code];
    return code; // 100, 101, 999
}

// Operators that group from the right: a=b=3 is a=(b=3), while 8-3-2 is (8-3)-2.
bool RightAssoc(int code) { return (code >= 0 && code <= 3) || code == T_QUEST || code == T_COLON || code == T_ASSIGN; }

int Arity(int code)
{
    if (code >= 0 && code <= 3)
        return 1;
    if (code == T_QUEST)
        return 3;
    return 2;
}

// Decimal conversion of a run of digits and dots, independent of the
// process locale (Qt sets it from the environment).
double ToDouble(const QByteArray& run)
{
    // Made on the first call and kept. Under a locale with a decimal comma, plain strtod would
    // stop at the dot and read "2.5" as 2.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return strtod_l(run.constData(), nullptr, cLocale);
}

// Owns the nodes on its operand stack until run hands over the root, so each early error return
// frees what was built so far.
struct Parser {
    std::vector<ExprNode*> operands;
    std::vector<int> operators;

    ~Parser()
    {
        for (ExprNode* n : operands)
            delete n;
    }

    // Called with the incoming code n before it is pushed: builds nodes from the operators on the
    // stack that bind tighter, or equally and group from the left. In "2+3*4" the "*" (4) leaves
    // the "+" (7) waiting; the end code then joins 3*4 first and the sum after it. For ")" it
    // works back to the matching "(" and removes it.
    int reduce(int n)
    {
        const int a = Level(n);
        while (!operators.empty()) {
            int t = operators.back();
            // A ":" on top means the else part is complete once something looser or another ":"
            // arrives. The ":" is dropped and the "?" below it is built with three operands. In
            // "a?b?c:d:e" the second ":" closes b?c:d, then stops at the outer "?".
            if (t == T_COLON && (a > 22 || n == T_COLON)) {
                if (operators.size() < 2 || operators[operators.size() - 2] != T_QUEST)
                    return CExpression::ERR_SYNTAX;
                operators.pop_back();
                t = T_QUEST;
            } else {
                const int c = Level(t);
                if (c > a || (c == a && RightAssoc(t) && RightAssoc(n)))
                    break;
                // The parentheses leave no node; the grouping lives on in the shape of the tree.
                if (t == T_OPEN && n == T_CLOSE) {
                    operators.pop_back();
                    return CExpression::OK;
                }
            }
            if (t == T_OPEN)
                return CExpression::ERR_SYNTAX; // a "(" never closed
            const int k = Arity(t);
            if (int(operands.size()) < k)
                return CExpression::ERR_SYNTAX;
            auto* node = new ExprNode;
            node->kind = t;
            // The last k operands are the node's children, still in the order they were written.
            for (int i = 0; i < k; ++i)
                node->child[i] = operands[operands.size() - k + i];
            operands.resize(operands.size() - k);
            // Pushed before the checks below, so that the Parser frees the node if one of them
            // fails.
            operands.push_back(node);
            if (t == T_ASSIGN && node->child[0]->kind != CExpression::KIND_VAR)
                return CExpression::ERR_ASSIGN;
            // A divisor that is a constant zero is refused while parsing, even in a branch that
            // would not be evaluated. Other zero divisors, as in 1/(2-2), show up in Evaluate.
            if ((t == T_DIV || t == T_MOD) && node->child[1]->kind == CExpression::KIND_CONST
                && node->child[1]->value == 0)
                return CExpression::ERR_DIV_ZERO;
            operators.pop_back();
        }
        // The stack ran empty: for ")" that means no "(" was open.
        return n == T_CLOSE ? CExpression::ERR_SYNTAX : CExpression::OK;
    }

    // Reads the text token by token. prevOperand says whether an operand has just ended, which
    // tells a sign from a sum and catches misplaced tokens. Sets root only when it returns OK; the
    // caller then owns it.
    int run(const QString& text, ExprNode*& root)
    {
        bool prevOperand = false; // the start counts as after an operator
        const qsizetype len = text.size();
        qsizetype i = 0;
        while (true) {
            while (i < len && (text[i] == u' ' || text[i] == u'\t'))
                ++i;
            if (i >= len)
                break;
            // Checked before each token, so a full operand stack also stops an operator that would
            // have made room.
            if (operands.size() >= size_t(CExpression::MAX_OPERANDS))
                return CExpression::ERR_STACK;
            const QChar ch = text[i];
            // A number must begin with a digit: "5." is read as 5, but ".5" ends in ERR_CHAR.
            // There is no implied multiplication, so "2x" is a syntax error.
            if (ch >= u'0' && ch <= u'9') {
                if (prevOperand)
                    return CExpression::ERR_SYNTAX;
                if (ch == u'0' && i + 1 < len && (text[i + 1] == u'x' || text[i + 1] == u'X'))
                    return CExpression::ERR_SYNTAX; // hexadecimal is not read
                QByteArray run;
                bool dot = false;
                qsizetype j = i;
                for (; j < len && ((text[j] >= u'0' && text[j] <= u'9') || text[j] == u'.'); ++j) {
                    if (text[j] == u'.') {
                        if (dot)
                            return CExpression::ERR_SYNTAX; // "1.2.3" is no number
                        dot = true;
                    }
                    run.append(char(text[j].unicode()));
                }
                auto* node = new ExprNode;
                node->kind = CExpression::KIND_CONST;
                node->value = ToDouble(run);
                operands.push_back(node);
                prevOperand = true;
                i = j;
                continue;
            }
            const bool lower = ch >= u'a' && ch <= u'z';
            const bool upper = ch >= u'A' && ch <= u'Z';
            if (lower || upper) {
                if (prevOperand)
                    return CExpression::ERR_SYNTAX;
                auto* node = new ExprNode;
                node->kind = CExpression::KIND_VAR;
                // Only the first letter counts, in either case, and the letters after it are
                // skipped: "Price", "p" and "PX" are all variable 15.
                node->var = lower ? ch.unicode() - u'a' : ch.unicode() - u'A';
                operands.push_back(node);
                prevOperand = true;
                ++i;
                while (i < len && ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z')))
                    ++i;
                continue;
            }
            int code = -1;
            int tokenLen = 0;
            // Two-character tokens are tried first; otherwise "<=" would be read as "<" and "=".
            for (int want = 2; want >= 1 && code < 0; --want) {
                if (i + want > len)
                    continue;
                for (int c = 0; c < 26; ++c) {
                    const char* t = kTokenText[c];
                    if (int(qstrlen(t)) != want)
                        continue;
                    bool match = true;
                    for (int k = 0; k < want; ++k)
                        if (text[i + k] != QLatin1Char(t[k]))
                            match = false;
                    if (match) {
                        code = c;
                        tokenLen = want;
                        break;
                    }
                }
            }
            if (code < 0) {
                if (ch == u'(')
                    code = T_OPEN;
                else if (ch == u')')
                    code = T_CLOSE;
                else
                    return CExpression::ERR_CHAR;
                tokenLen = 1;
            }
            // After an operand "+" and "-" take two operands, elsewhere they are signs: in "3--2"
            // the first is T_SUB, the second T_NEG.
            if (code == T_PLUS1 || code == T_ADD)
                code = prevOperand ? T_ADD : T_PLUS1;
            else if (code == T_NEG || code == T_SUB)
                code = prevOperand ? T_SUB : T_NEG;
            // Each token where it can stand: "(" and the one-operand
            // operators begin an operand, so they cannot follow one ("3(4",
            // "1 ! 2"); ")" and the two-operand operators need one before
            // them ("()", "(1+)", "*2").
            const bool startsOperand = code == T_OPEN || (code >= 0 && code <= 3);
            if (startsOperand ? prevOperand : !prevOperand)
                return CExpression::ERR_SYNTAX;
            // "(" must not reduce: its level of 100 would make the "*" in "2*(3+4)" take its
            // operands before the right one has been read.
            if (code != T_OPEN) {
                const int r = reduce(code);
                if (r != CExpression::OK)
                    return r;
            }
            // reduce has already removed the matching "(", so nothing is pushed, and the group now
            // counts as an operand.
            if (code == T_CLOSE) {
                prevOperand = true;
            } else {
                if (operators.size() >= size_t(CExpression::MAX_OPERATORS))
                    return CExpression::ERR_STACK;
                operators.push_back(code);
                prevOperand = false;
            }
            i += tokenLen;
        }
        // The end code is looser than every operator, so all that wait are built; a "(" still open
        // is an error.
        const int r = reduce(CExpression::END_CODE);
        if (r != CExpression::OK)
            return r;
        if (operands.size() != 1 && operators.empty())
            return operands.empty() ? CExpression::ERR_EMPTY : CExpression::ERR_SYNTAX;
        if (operands.size() != 1)
            return CExpression::ERR_SYNTAX;
        root = operands.back();
        // The root now belongs to the caller; without this the destructor would delete it.
        operands.clear();
        return CExpression::OK;
    }
};

// One node in the middle of evaluation. vals is indexed like child, and a finished child puts its
// value at vals[waiting].
struct Frame {
    const ExprNode* node;
    int stage;     // how many steps of this node are done
    int waiting;   // the child being evaluated
    double vals[3];
};

QString NodeText(const ExprNode* n, bool hex, int parentLevel, bool rightSide);

} // namespace

CExpression::CExpression() = default;
CExpression::~CExpression() { Clear(); }
// Copies the whole tree, so that each expression can delete its own.
CExpression::CExpression(const CExpression& other) : m_root(other.m_root ? other.m_root->clone() : nullptr) {}
CExpression& CExpression::operator=(const CExpression& other)
{
    // Without this test a self-assignment would clear the tree before cloning it.
    if (this != &other) {
        Clear();
        m_root = other.m_root ? other.m_root->clone() : nullptr;
    }
    return *this;
}
CExpression::CExpression(double constant)
{
    m_root = new ExprNode;
    m_root->kind = KIND_CONST;
    m_root->value = constant;
}

void CExpression::Clear()
{
    delete m_root;
    m_root = nullptr;
}

bool CExpression::IsEmpty() const { return m_root == nullptr; }

int CExpression::Parse(const QString& text)
{
    // The old formula goes first, so after a failed parse the expression is empty.
    Clear();
    Parser p;
    ExprNode* root = nullptr;
    const int r = p.run(text, root);
    if (r == OK)
        m_root = root;
    return r;
}

// Each pass of the loop looks at the top frame: it either pushes one more child or finishes the
// node and hands its value to the parent. value is written only on OK, but assignments made before
// an error stay in vars. vars needs room for 26 numbers; when null, variables read as 0 and
// assignments are not stored.
int CExpression::Evaluate(double& value, double* vars) const
{
    if (!m_root)
        return ERR_EMPTY;
    std::vector<Frame> stack;
    stack.reserve(MAX_DEPTH);
    stack.push_back(Frame{m_root, 0, -1, {0, 0, 0}});
    while (true) {
        Frame& f = stack.back();
        const ExprNode* n = f.node;
        int push = -1;   // child to evaluate next, or -1 when the value is known
        double v = 0;
        switch (n->kind) {
        case KIND_CONST:
            v = n->value;
            break;
        case KIND_VAR:
            v = vars ? vars[n->var] : 0;
            break;
        case T_ASSIGN:
            if (n->child[0]->kind != KIND_VAR)
                return ERR_ASSIGN;
            if (f.stage == 0) {
                push = 1; // the left side is only a name
                break;
            }
            v = f.vals[1];
            if (vars)
                vars[n->child[0]->var] = v;
            break;
        case T_NEG:
        case T_PLUS1:
        case T_MUL:
        case T_DIV:
        case T_ADD:
        case T_SUB:
        case T_LT:
        case T_GT:
        case T_LE:
        case T_GE:
        case T_EQ:
        case T_NE:
        case T_COMMA: {
            // Children are evaluated from left to right, one per visit, until stage reaches the
            // number of operands. In "a=2,a*3" the left side has therefore stored 2 before the
            // right side gives 6.
            if (f.stage < Arity(n->kind)) {
                push = f.stage;
                break;
            }
            const double x = f.vals[0], y = f.vals[1];
            switch (n->kind) {
            case T_NEG: v = -x; break;
            case T_PLUS1: v = x; break;
            case T_MUL: v = x * y; break;
            case T_DIV:
                if (y == 0)
                    return ERR_DIV_ZERO;
                v = x / y;
                break;
            case T_ADD: v = x + y; break;
            case T_SUB: v = x - y; break;
            case T_LT: v = x < y ? 1 : 0; break;
            case T_GT: v = x > y ? 1 : 0; break;
            case T_LE: v = x <= y ? 1 : 0; break;
            case T_GE: v = x >= y ? 1 : 0; break;
            case T_EQ: v = x == y ? 1 : 0; break;
            case T_NE: v = x != y ? 1 : 0; break;
            case T_COMMA: v = y; break;
            }
            break;
        }
        // The right side is evaluated only if the left does not settle the result: with b = 0, "b
        // && 1/b" gives 0 and never divides. The result is 0 or 1, not the operand's own value.
        case T_AND:
        case T_OR:
            if (f.stage == 0) {
                push = 0;
            } else if (f.stage == 1) {
                const bool first = f.vals[0] != 0;
                if (n->kind == T_AND && !first)
                    v = 0;
                else if (n->kind == T_OR && first)
                    v = 1;
                else
                    push = 1;
            } else {
                v = f.vals[1] != 0 ? 1 : 0;
            }
            break;
        case T_QUEST:
            if (f.stage == 0)
                push = 0;
            else if (f.stage == 1)
                push = f.vals[0] != 0 ? 1 : 2; // only the branch the condition picks
            else
                v = f.vals[f.waiting];
            break;
        // Operators that parse but have no case here, such as %, ! and <<, end with ERR_NO_RULE
        // when they are reached; in a branch that is skipped they do no harm.
        default:
            return ERR_NO_RULE;
        }
        if (push >= 0) {
            const ExprNode* child = n->child[push];
            if (!child)
                return ERR_SYNTAX;
            if (int(stack.size()) >= MAX_DEPTH)
                return ERR_STACK;
            // Set before the push, as f refers to the top frame of the stack and is not used after
            // it.
            f.waiting = push;
            stack.push_back(Frame{child, 0, -1, {0, 0, 0}});
            continue;
        }
        stack.pop_back();
        if (stack.empty()) {
            value = v;
            return OK;
        }
        Frame& parent = stack.back();
        parent.vals[parent.waiting] = v;
        parent.stage += 1;
    }
}

// Parses and evaluates in one go. A failure returns 0, which may also be a real value, so only
// result tells them apart.
double CExpression::Calculate(const QString& text, double* vars, int* result)
{
    CExpression e;
    int r = e.Parse(text);
    double v = 0;
    if (r == OK)
        r = e.Evaluate(v, vars);
    if (result)
        *result = r;
    return r == OK ? v : 0;
}

namespace {

QString ConstText(double v, bool hex)
{
    // Hexadecimal shows the integer part in 64-bit two's complement; a value
    // with no such integer (infinite, not a number, or beyond 64 bits) is
    // shown in decimal instead of being converted (that conversion is
    // undefined).
    constexpr double kTwo63 = 9223372036854775808.0;
    // The upper bound is exclusive because 2^63 itself does not fit into qint64, while -2^63 does.
    // 10.7 becomes 0xa and -1 becomes 0xffffffffffffffff. Parse does not read this form back.
    if (hex && std::isfinite(v) && v >= -kTwo63 && v < kTwo63)
        return u"0x%1"_s.arg(qulonglong(qint64(std::trunc(v))), 0, 16);
    // Six decimals: 2.5 becomes 2.500000 and 0.1234567 is rounded to 0.123457.
    return QString::asprintf("%f", v);
}

// parentLevel and rightSide say where the text will stand, so that the node can decide on its own
// parentheses.
QString NodeText(const ExprNode* n, bool hex, int parentLevel, bool rightSide)
{
    if (!n)
        return QString();
    if (n->kind == CExpression::KIND_CONST)
        return ConstText(n->value, hex);
    if (n->kind == CExpression::KIND_VAR)
        return QString(QChar(u'a' + n->var));
    const int lv = Level(n->kind);
    QString s;
    if (n->kind >= 0 && n->kind <= 3) {
        s = QString::fromLatin1(kTokenText[n->kind]) + NodeText(n->child[0], hex, lv, true);
    } else if (n->kind == T_QUEST) {
        s = NodeText(n->child[0], hex, lv, false) + u" ? "_s + NodeText(n->child[1], hex, lv, true)
            + u" : "_s + NodeText(n->child[2], hex, lv, true);
    } else if (n->kind <= 25) {
        s = NodeText(n->child[0], hex, lv, false) + QString::fromLatin1(kTokenText[n->kind])
            + NodeText(n->child[1], hex, lv, true);
    } else {
        s = u"("_s + NodeText(n->child[0], hex, 999, false) + NodeText(n->child[1], hex, 999, true);
        return s;
    }
    // Parentheses are needed around a looser operator, or around an equal one on the side it does
    // not group to: a-(b-c) keeps them, (a-b)-c becomes a-b-c, and (a?b:c)?d:e keeps them because
    // "?" groups from the right.
    const bool need = lv > parentLevel || (lv == parentLevel && (RightAssoc(n->kind) ? !rightSide : rightSide));
    return need ? u"("_s + s + u")"_s : s;
}

} // namespace

// 999 is looser than every operator, so the outermost one gets no parentheses. An empty expression
// gives an empty string.
QString CExpression::ToString(bool hex) const { return NodeText(m_root, hex, 999, false); }
