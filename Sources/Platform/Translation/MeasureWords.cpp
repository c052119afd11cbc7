/*
 * Picks the Chinese measure word that goes between a number and a noun. forNoun looks the noun up
 * in a fixed table by the longest ending the table knows, and falls back to 个 when nothing
 * matches. numberBefore calls forNoun and joins the number and the measure word. It leaves the
 * number bare when the noun is a unit itself or the number already ends in that measure. It says 两
 * for a lone 二. The table is built on the first lookup, as a function-local static, and is only
 * read after that.
 */
#include "Platform/Translation/MeasureWords.h"

#include <QHash>

namespace {

// Noun (or the noun's last characters) → measure word. Empty: the noun is a unit itself.
const QHash<QString, QString> &measures()
{
    // Keys are whole nouns or endings of nouns, because forNoun tries every ending: 大公司 reaches 公司
    // and gets 家. A key mapped to an empty string is a noun that counts itself, such as 天 or 公斤,
    // so nothing goes between (三天). A few units map to another measure instead: 课 gives 节 (三节课)
    // and 水 gives 杯 (三杯水). 杯 and 节 themselves map to empty.
    static const QHash<QString, QString> table = {
        // units that take no measure word
        {QStringLiteral("天"), {}},
        {QStringLiteral("年"), {}},
        {QStringLiteral("周"), {}},
        {QStringLiteral("分钟"), {}},
        {QStringLiteral("秒"), {}},
        {QStringLiteral("次"), {}},
        {QStringLiteral("岁"), {}},
        {QStringLiteral("倍"), {}},
        {QStringLiteral("元"), {}},
        {QStringLiteral("块"), {}},
        {QStringLiteral("晚"), {}},
        {QStringLiteral("页"), {}},
        {QStringLiteral("章"), {}},
        {QStringLiteral("步"), {}},
        {QStringLiteral("层"), {}},
        {QStringLiteral("楼"), {}},
        {QStringLiteral("点"), {}},
        {QStringLiteral("遍"), {}},
        {QStringLiteral("公里"), {}},
        {QStringLiteral("英里"), {}},
        {QStringLiteral("米"), {}},
        {QStringLiteral("公斤"), {}},
        {QStringLiteral("杯"), {}},
        {QStringLiteral("瓶"), {}},
        {QStringLiteral("碗"), {}},
        {QStringLiteral("盒"), {}},
        {QStringLiteral("箱"), {}},
        {QStringLiteral("节"), {}},
        {QStringLiteral("课"), {QStringLiteral("节")}},
        // books and things bound
        {QStringLiteral("书"), QStringLiteral("本")},
        {QStringLiteral("杂志"), QStringLiteral("本")},
        {QStringLiteral("笔记本"), QStringLiteral("本")},
        {QStringLiteral("词典"), QStringLiteral("本")},
        {QStringLiteral("字典"), QStringLiteral("本")},
        {QStringLiteral("小说"), QStringLiteral("本")},
        // vehicles and machines
        {QStringLiteral("车"), QStringLiteral("辆")},
        {QStringLiteral("汽车"), QStringLiteral("辆")},
        {QStringLiteral("自行车"), QStringLiteral("辆")},
        {QStringLiteral("公交车"), QStringLiteral("辆")},
        {QStringLiteral("电脑"), QStringLiteral("台")},
        {QStringLiteral("笔记本电脑"), QStringLiteral("台")},
        {QStringLiteral("相机"), QStringLiteral("台")},
        {QStringLiteral("机器"), QStringLiteral("台")},
        {QStringLiteral("打印机"), QStringLiteral("台")},
        {QStringLiteral("电视"), QStringLiteral("台")},
        {QStringLiteral("服务器"), QStringLiteral("台")},
        {QStringLiteral("手机"), QStringLiteral("部")},
        {QStringLiteral("电话"), QStringLiteral("部")},
        {QStringLiteral("电影"), QStringLiteral("部")},
        {QStringLiteral("飞机"), QStringLiteral("架")},
        {QStringLiteral("船"), QStringLiteral("艘")},
        // flat things
        {QStringLiteral("票"), QStringLiteral("张")},
        {QStringLiteral("纸"), QStringLiteral("张")},
        {QStringLiteral("照片"), QStringLiteral("张")},
        {QStringLiteral("桌子"), QStringLiteral("张")},
        {QStringLiteral("床"), QStringLiteral("张")},
        {QStringLiteral("卡"), QStringLiteral("张")},
        {QStringLiteral("地图"), QStringLiteral("张")},
        {QStringLiteral("表格"), QStringLiteral("张")},
        {QStringLiteral("图片"), QStringLiteral("张")},
        {QStringLiteral("幻灯片"), QStringLiteral("张")},
        {QStringLiteral("脸"), QStringLiteral("张")},
        // documents
        {QStringLiteral("报告"), QStringLiteral("份")},
        {QStringLiteral("文件"), QStringLiteral("份")},
        {QStringLiteral("工作"), QStringLiteral("份")},
        {QStringLiteral("合同"), QStringLiteral("份")},
        {QStringLiteral("报纸"), QStringLiteral("份")},
        {QStringLiteral("礼物"), QStringLiteral("份")},
        {QStringLiteral("邮件"), QStringLiteral("封")},
        {QStringLiteral("信"), QStringLiteral("封")},
        {QStringLiteral("电子邮件"), QStringLiteral("封")},
        // animals
        {QStringLiteral("狗"), QStringLiteral("条")},
        {QStringLiteral("鱼"), QStringLiteral("条")},
        {QStringLiteral("蛇"), QStringLiteral("条")},
        {QStringLiteral("猫"), QStringLiteral("只")},
        {QStringLiteral("鸟"), QStringLiteral("只")},
        {QStringLiteral("鸡"), QStringLiteral("只")},
        {QStringLiteral("马"), QStringLiteral("匹")},
        {QStringLiteral("牛"), QStringLiteral("头")},
        // long things, roads, rivers, news
        {QStringLiteral("路"), QStringLiteral("条")},
        {QStringLiteral("街"), QStringLiteral("条")},
        {QStringLiteral("河"), QStringLiteral("条")},
        {QStringLiteral("裤子"), QStringLiteral("条")},
        {QStringLiteral("消息"), QStringLiteral("条")},
        {QStringLiteral("新闻"), QStringLiteral("条")},
        {QStringLiteral("建议"), QStringLiteral("条")},
        {QStringLiteral("规则"), QStringLiteral("条")},
        {QStringLiteral("评论"), QStringLiteral("条")},
        {QStringLiteral("短信"), QStringLiteral("条")},
        // clothes and pairs
        {QStringLiteral("衣服"), QStringLiteral("件")},
        {QStringLiteral("衬衫"), QStringLiteral("件")},
        {QStringLiteral("外套"), QStringLiteral("件")},
        {QStringLiteral("事"), QStringLiteral("件")},
        {QStringLiteral("事情"), QStringLiteral("件")},
        {QStringLiteral("行李"), QStringLiteral("件")},
        {QStringLiteral("鞋"), QStringLiteral("双")},
        {QStringLiteral("鞋子"), QStringLiteral("双")},
        {QStringLiteral("袜子"), QStringLiteral("双")},
        {QStringLiteral("筷子"), QStringLiteral("双")},
        {QStringLiteral("眼镜"), QStringLiteral("副")},
        {QStringLiteral("手套"), QStringLiteral("副")},
        // tools and held things
        {QStringLiteral("椅子"), QStringLiteral("把")},
        {QStringLiteral("钥匙"), QStringLiteral("把")},
        {QStringLiteral("伞"), QStringLiteral("把")},
        {QStringLiteral("刀"), QStringLiteral("把")},
        {QStringLiteral("吉他"), QStringLiteral("把")},
        {QStringLiteral("笔"), QStringLiteral("支")},
        {QStringLiteral("铅笔"), QStringLiteral("支")},
        {QStringLiteral("队"), QStringLiteral("支")},
        {QStringLiteral("歌"), QStringLiteral("首")},
        {QStringLiteral("诗"), QStringLiteral("首")},
        // buildings and places
        {QStringLiteral("房子"), QStringLiteral("栋")},
        {QStringLiteral("楼房"), QStringLiteral("栋")},
        {QStringLiteral("大楼"), QStringLiteral("栋")},
        {QStringLiteral("公寓"), QStringLiteral("套")},
        {QStringLiteral("城市"), QStringLiteral("座")},
        {QStringLiteral("山"), QStringLiteral("座")},
        {QStringLiteral("桥"), QStringLiteral("座")},
        {QStringLiteral("商店"), QStringLiteral("家")},
        {QStringLiteral("店"), QStringLiteral("家")},
        {QStringLiteral("公司"), QStringLiteral("家")},
        {QStringLiteral("餐厅"), QStringLiteral("家")},
        {QStringLiteral("医院"), QStringLiteral("家")},
        {QStringLiteral("酒店"), QStringLiteral("家")},
        {QStringLiteral("银行"), QStringLiteral("家")},
        {QStringLiteral("超市"), QStringLiteral("家")},
        {QStringLiteral("药店"), QStringLiteral("家")},
        {QStringLiteral("学校"), QStringLiteral("所")},
        {QStringLiteral("大学"), QStringLiteral("所")},
        {QStringLiteral("房间"), QStringLiteral("间")},
        {QStringLiteral("教室"), QStringLiteral("间")},
        {QStringLiteral("办公室"), QStringLiteral("间")},
        {QStringLiteral("会议室"), QStringLiteral("间")},
        // people and languages
        {QStringLiteral("语言"), QStringLiteral("种")},
        {QStringLiteral("方法"), QStringLiteral("种")},
        {QStringLiteral("颜色"), QStringLiteral("种")},
        {QStringLiteral("工程师"), QStringLiteral("名")},
        {QStringLiteral("家庭"), QStringLiteral("个")},
        {QStringLiteral("树"), QStringLiteral("棵")},
        {QStringLiteral("花"), QStringLiteral("朵")},
        {QStringLiteral("门"), QStringLiteral("扇")},
        {QStringLiteral("窗户"), QStringLiteral("扇")},
        {QStringLiteral("比赛"), QStringLiteral("场")},
        {QStringLiteral("雨"), QStringLiteral("场")},
        {QStringLiteral("演出"), QStringLiteral("场")},
        {QStringLiteral("饭"), QStringLiteral("顿")},
        {QStringLiteral("水"), QStringLiteral("杯")},
    };
    // Returned by reference, so each lookup reads the one static table rather than a copy.
    return table;
}

} // namespace

QString MeasureWords::forNoun(const QString &noun)
{
    // The longest ending of the noun that the table knows: 笔记本电脑 before 电脑.
    for (qsizetype start = 0; start < noun.size(); ++start) {
        // Each pass drops one more leading character. For 大公司 it tries 大公司, then 公司, which hits 家,
        // and the last pass would try the final character alone. A found empty value is returned
        // as it is, meaning no measure word, which differs from finding nothing.
        if (const auto it = measures().constFind(noun.mid(start)); it != measures().cend())
            return *it;
    }
    // Reached when no ending matched, and also for an empty noun, where the loop never runs. 个 is
    // the general measure word, so 人, which the table lacks, gives 三个人.
    return QStringLiteral("个");
}

// The result holds only the number and its measure word; the noun itself is not appended.
QString MeasureWords::numberBefore(const QString &number, const QString &noun)
{
    // forNoun falls back to 个 rather than to an empty string, so an empty measure here always
    // means a unit noun found in the table.
    const QString measure = forNoun(noun);
    // Two cases keep the number as given. A unit noun has an empty measure: 三 with 天 stays 三, read
    // as 三天. A number that already ends in its measure is not doubled: 三杯 with 水, whose measure is
    // 杯, stays 三杯 rather than 三杯杯.
    if (measure.isEmpty() || number.endsWith(measure))
        return number;
    // 二 becomes 两 only when it is the whole number: 二 with 书 gives 两本, while 十二 with 书 gives 十二本.
    // Otherwise the measure is simply appended, as in 三 with 汽车 giving 三辆. The unit case returns
    // first, so 二 with 天 stays 二.
    return (number == u"二" ? QStringLiteral("两") : number) + measure;
}
