#pragma once
// A small expression evaluator for the calculator popup: arithmetic,
// comparison, logical, conditional, assignment and sequence operators,
// 26 single-letter variables (a-z), double precision.
//
// Parse and Evaluate return 0 on success or one of the negative codes
// below. Nothing here throws, and both run in time bounded by the input
// length (the parser keeps at most 32 operands and 32 operators pending,
// the evaluator walks at most 31 levels deep).

#include <QString>
#include <memory>

struct ExprNode;

class CExpression {
public:
    enum Result {
        OK = 0,
        ERR_STACK = -1,        // a stack is full / tree too deep
        ERR_SYNTAX = -2,       // operand where an operator is expected, missing operand, ...
        ERR_CHAR = -3,         // a character that starts no token
        ERR_NO_RULE = -4,      // operator without an evaluation rule
        ERR_DIV_ZERO = -5,     // division by zero
        ERR_ASSIGN = -6,       // left side of "=" is not a variable
        ERR_EMPTY = -7,        // nothing to parse or to evaluate
    };

    // Token codes (operators) and node kinds.
    enum { KIND_CONST = -3, KIND_VAR = -2 };
    enum { MAX_OPERANDS = 32, MAX_OPERATORS = 32, MAX_DEPTH = 31, END_CODE = 999 };

    CExpression();
    ~CExpression();
    CExpression(const CExpression& other);
    CExpression& operator=(const CExpression& other);
    // An expression holding one constant.
    explicit CExpression(double constant);

    int Parse(const QString& text);
    // Evaluates the tree; assignments write into vars when given (26 values).
    int Evaluate(double& value, double* vars = nullptr) const;
    void Clear();
    bool IsEmpty() const;

    // One-call calculation: parses and evaluates; 0 on any error (the
    // code goes to *result when given).
    static double Calculate(const QString& text, double* vars = nullptr, int* result = nullptr);

    // The tree printed back with only the parentheses that precedence needs.
    QString ToString(bool hex = false) const;

private:
    ExprNode* m_root = nullptr;
};
