"""Precedence and associativity of + - * / and unary minus by Python's own
parser.

"write N": N random expression trees over integers, each written by
ast.unparse with the fewest parentheses Python's grammar needs. Without
arguments: lines "text<TAB>postfix" (the program's byte code as words:
"#n" a number, the operators' names, "unary -") are checked against the
postfix of the tree ast.parse reads from the text. Prints "ok" or the first
disagreement.
"""
import ast
import random
import sys

OPS = {ast.Add: "+", ast.Sub: "-", ast.Mult: "*", ast.Div: "/"}


def tree(rng, depth):
    if depth > 4 or rng.random() < 0.25:
        return ast.Constant(rng.randrange(1000))
    if rng.random() < 0.15:
        return ast.UnaryOp(ast.USub(), tree(rng, depth + 1))
    op = rng.choice(list(OPS))()
    return ast.BinOp(tree(rng, depth + 1), op, tree(rng, depth + 1))


def postfix(node):
    if isinstance(node, ast.Constant):
        return ["#%d" % node.value]
    if isinstance(node, ast.UnaryOp):
        return postfix(node.operand) + ["unary -"]
    return postfix(node.left) + postfix(node.right) + [OPS[type(node.op)]]


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "write":
        rng = random.Random(67)
        for _ in range(int(sys.argv[2])):
            print(ast.unparse(ast.Expression(tree(rng, 0))))
        return
    for line in sys.stdin:
        text, ours = line.rstrip("\n").split("\t")
        expected = " ".join(postfix(ast.parse(text, mode="eval").body))
        if ours != expected:
            print("differs at %r: ours %r, Python %r" % (text, ours, expected))
            return
    print("ok")


if __name__ == "__main__":
    main()
